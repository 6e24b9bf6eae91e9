#pragma once

#include "tools/monitor/traffic_monitor_window.h"
#include "tools/search/find_instrument_window.h"
#include "tools/trend/trend_window.h"

#include <QPointer>
#include <memory>

namespace tirno {

class LineWatch;
class SearchHost;
class TrafficTap;

// The traffic monitor, the trend and the find window beside the panel's window. Each is
// made when first opened and from then on watches the tap, so the panel pays nothing for a
// tool never opened; closing one only hides it and it goes on collecting.
class ToolWindows {
public:
    // `line`, when given, heads the monitor with the line's verdict from its first showing;
    // `finder`, when given, is the panel the find window searches for.
    explicit ToolWindows(TrafficTap& tap, const LineWatch* line = nullptr,
                         SearchHost* finder = nullptr)
        : tap_(tap), line_(line), finder_(finder) {}

    // Each tool opens the first time where toolWindowPlace puts it beside `panel` (the
    // panel's top-level window) on the panel's screen, and later where it was left. While
    // the window manager has not decorated the panel yet, its decoration is taken to be
    // `decoration`.
    void placeBeside(QWidget& panel, QSize decoration);
    void openMonitor();
    void openTrend();
    // Does nothing without a `finder`.
    void openFinder();
    // Where the monitor tells that a save failed, besides its own window.
    void setFileNotice(FileNotice notice) { fileNotice_ = std::move(notice); }
    // While `window` is active: Ctrl+M opens the monitor, Ctrl+T the trend and, with a
    // `finder`, Ctrl+F the find window.
    void addShortcutsTo(QWidget& window);

private:
    void placeOnFirstOpen(QWidget& tool);

    TrafficTap& tap_;
    QPointer<QWidget> panel_;
    QSize decoration_;
    const LineWatch* line_;
    SearchHost* finder_;
    std::unique_ptr<TrafficMonitorWindow> monitor_;
    std::unique_ptr<TrendWindow> trend_;
    std::unique_ptr<FindInstrumentWindow> find_;
    FileNotice fileNotice_;
};

} // namespace tirno
