#pragma once

#include "command_line.h"
#include "link/traffic/line_watch.h"
#include "panel/panel_window.h"
#include "panel_search_host.h"
#include "screen_fit.h"
#include "tools/record/calibration_reports.h"
#include "tools/tool_windows.h"

#include <optional>

namespace tirno {

class TrafficTap;

// The panel as the program puts it together: the window talking through the traffic tap,
// with what watches the tap for as long as the panel runs (the line check, whose verdict the
// title shows and the monitor is headed with, and the calibration record, which the session
// tells of each write command), the find window's view of the panel, and the tool windows
// with their shortcuts. The program and its benchmarks both build the panel here, so that
// what is measured is what ships. However the application ends, the port is closed through
// the tap, so that the trace and the monitor end with its CLOSE line.
//
// The panel's options come from the command line (`options`: the boxes' presets, the echo
// mode, the response time-out; the benchmarks pass the defaults). The tap's optional observers (the
// traces, the readings log) are the caller's; added before this is built, they hear each event
// before the line check does.
class PanelAssembly {
public:
    PanelAssembly(TrafficTap& tap, MessageSink& messages, const Clock& clock,
                  const PortDirectory& ports, const CommandLine& options);

    PanelWindow& window() { return window_; }
    ToolWindows& tools() { return tools_; }
    CalibrationReports& reports() { return reports_; }

    // Shows the window so that all of it can be reached on its screen, and places the tools
    // beside what was shown.
    void show();
    // What show() put on the screen: the window or the scroll area holding it. Only after
    // show().
    QWidget& topLevel() const { return shown_->topLevel(); }

private:
    LineWatch lineWatch_;
    CalibrationReports reports_;
    PanelWindow window_;
    PanelSearchHost searchHost_;
    ToolWindows tools_;
    std::optional<ScreenFittedWindow> shown_;
};

} // namespace tirno
