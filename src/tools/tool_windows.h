#pragma once

#include "traffic_monitor_window.h"
#include "trend_window.h"

#include <memory>

namespace tirno {

class TrafficTap;

// The traffic monitor and the trend beside the panel's window. Each is made when first
// opened and from then on watches the tap, so the panel pays nothing for a tool never
// opened; closing one only hides it and it goes on collecting.
class ToolWindows {
public:
    explicit ToolWindows(TrafficTap& tap) : tap_(tap) {}

    void openMonitor();
    void openTrend();
    // Where the monitor tells that a save failed, besides its own window.
    void setFileNotice(FileNotice notice) { fileNotice_ = std::move(notice); }
    // Ctrl+M opens the monitor and Ctrl+T the trend while `window` is active.
    void addShortcutsTo(QWidget& window);

private:
    TrafficTap& tap_;
    std::unique_ptr<TrafficMonitorWindow> monitor_;
    std::unique_ptr<TrendWindow> trend_;
    FileNotice fileNotice_;
};

} // namespace tirno
