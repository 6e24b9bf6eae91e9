#pragma once

#include "traffic_monitor_window.h"
#include "trend_window.h"

#include <QPointer>
#include <memory>

namespace tirno {

class TrafficTap;

// The traffic monitor and the trend beside the panel's window. Each is made when first
// opened and from then on watches the tap, so the panel pays nothing for a tool never
// opened; closing one only hides it and it goes on collecting.
class ToolWindows {
public:
    explicit ToolWindows(TrafficTap& tap) : tap_(tap) {}

    // Each tool opens the first time where toolWindowPlace puts it beside `panel` (the
    // panel's top-level window) on the panel's screen, and later where it was left. While
    // the window manager has not decorated the panel yet, its decoration is taken to be
    // `decoration`.
    void placeBeside(QWidget& panel, QSize decoration);
    void openMonitor();
    void openTrend();
    // Where the monitor tells that a save failed, besides its own window.
    void setFileNotice(FileNotice notice) { fileNotice_ = std::move(notice); }
    // Ctrl+M opens the monitor and Ctrl+T the trend while `window` is active.
    void addShortcutsTo(QWidget& window);

private:
    void placeOnFirstOpen(QWidget& tool);

    TrafficTap& tap_;
    QPointer<QWidget> panel_;
    QSize decoration_;
    std::unique_ptr<TrafficMonitorWindow> monitor_;
    std::unique_ptr<TrendWindow> trend_;
    FileNotice fileNotice_;
};

} // namespace tirno
