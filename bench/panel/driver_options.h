#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tirno::bench {

struct DriverOptions {
    // The device COM1 opens; empty: a reply responder is started on a new pseudo-terminal
    // and the latency from each reply's write to its display is measured.
    QString device;
    QString delay = QStringLiteral("1");
    QString address = QStringLiteral("1");
    // Valid replies before the measured window opens: the reply to "Begain"'s own poll and
    // the first ticks (the first tick comes a full start-up interval after "Begain").
    long warmup = 20;
    // Valid replies in the measured window.
    long polls = 10'000;
    // The window closes after this long even if fewer replies came (Delay below the cycle).
    double seconds = 600;
    // Valid-reply counts (from the start) at which the resident set size is printed.
    std::vector<long> residentAt;
    // Count the paint events of each widget in the window (costs a filter on every event).
    bool countPaints = false;
    // The X server's process, whose CPU time over the measured window is printed beside the
    // panel's; 0: not measured.
    long xServerPid = 0;
    // Never show the window, so nothing is drawn: what polling costs without the drawing.
    bool hidden = false;
    // The traffic monitor open beside the window, every frame passing through the tap.
    bool monitor = false;
};

// Parses the driver's command line; std::nullopt (after printing why) when it is unusable.
std::optional<DriverOptions> parseDriverOptions(const QStringList& arguments);

} // namespace tirno::bench
