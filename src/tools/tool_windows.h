#pragma once

#include "tools/monitor/traffic_monitor_window.h"
#include "tools/search/find_instrument_window.h"
#include "tools/trend/trend_window.h"

#include <QPointer>
#include <memory>
#include <optional>
#include <vector>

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
    // panel's top-level window) on the panel's screen, leaving the panel's title bar and its
    // top `rowsKept` rows in view where the screen has room for that, and later where it was
    // left. Before the panel is on the screen its decoration is taken to be `decoration`.
    void placeBeside(QWidget& panel, QSize decoration, int rowsKept);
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
    void showFirstTime(QWidget& tool);
    void showPlaced(QWidget& tool);
    // Sizes and places `tool` as if the window manager's frame added `decoration` to it.
    void placeByFrame(QWidget& tool, QSize decoration);

    TrafficTap& tap_;
    QPointer<QWidget> panel_;
    QSize decoration_;
    int rowsKept_ = 0;
    // What the window manager adds to a tool window, once one has been on the screen.
    std::optional<QSize> toolDecoration_;
    // The tools opened before the panel was on the screen, in the order they were opened.
    std::vector<QWidget*> waiting_;
    // The tools in the order they were first placed.
    std::vector<QWidget*> placed_;
    const LineWatch* line_;
    SearchHost* finder_;
    std::unique_ptr<TrafficMonitorWindow> monitor_;
    std::unique_ptr<TrendWindow> trend_;
    std::unique_ptr<FindInstrumentWindow> find_;
    FileNotice fileNotice_;
};

} // namespace tirno
