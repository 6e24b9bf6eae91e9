#pragma once

#include "driver_options.h"
#include "paint_counter.h"
#include "panel/panel_window.h"
#include "process_figures.h"
#include "reply_responder.h"
#include "stamping_comm_facility.h"

#include <QObject>
#include <QTimer>
#include <utility>
#include <vector>

namespace tirno::bench {

// One measured run of the panel: sets Delay and Address, clicks "Begain" once the window is
// on screen, lets `warmup` valid replies pass, then measures a window of `polls` valid
// replies (or of `seconds`, whichever ends first) and quits the application.
//
// It watches the panel only from outside: after each of the facility's events (its handler
// runs after the panel's) it reads the In count the panel shows. With a responder and a
// stamping facility it also takes two latency samples per valid reply in the window: to its
// fields written, and to the first drawing of the window after it.
class PollRun : public QObject {
    Q_OBJECT
public:
    PollRun(PanelWindow& window, CommFacility& comm, const DriverOptions& options,
            const StampingCommFacility* stamps, const ReplyResponder* responder);

    void begin();
    // The window has been drawn: every reply accepted since the last drawing is on screen.
    void afterDrawing();
    // The figures as "name value" lines on standard output.
    void printFigures() const;

private:
    struct Mark {
        SteadyClock::time_point at;
        CpuTime cpu;
        PollCounters counters;
        double xServerSeconds = 0;
    };

    void afterEvent();
    Mark mark() const;
    void openWindow();
    void closeWindow();
    void printLatency(const char* name, const std::vector<double>& samples) const;

    PanelWindow& window_;
    const DriverOptions& options_;
    const StampingCommFacility* stamps_;
    const ReplyResponder* responder_;
    QTimer deadline_;
    PaintCounter paintCounter_;
    std::int64_t seenIn_ = 0;
    std::optional<Mark> opened_;
    std::optional<Mark> closed_;
    std::vector<std::pair<long, std::int64_t>> residentKiB_;
    std::vector<double> latencyMicroseconds_;
    std::vector<SteadyClock::time_point> writtenNotDrawn_;
    std::vector<double> drawnLatencyMicroseconds_;
};

} // namespace tirno::bench
