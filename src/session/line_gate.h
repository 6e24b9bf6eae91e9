#pragma once

// Keeps one request outstanding at a time, as a serial-line master must. A request sent
// while the previous answer can still be on the line collides with it on a 2-wire bus, and
// frames sent back to back leave the instrument no 3.5-character silence to find where one
// ends. The gate knows until when the line is busy by time: a request's own characters, its
// answer's and the silences around them at the current line settings, plus a margin for the
// instrument's turnaround and the adapter's latency; it is free earlier once the answer has
// ended. An answer still arriving when that time is up keeps the line busy until it ends:
// the facility's framing tells (CommFacility::frameArriving).

#include "link/line/timer_source.h"

#include <cstddef>

namespace tirno {

class LineGate {
public:
    explicit LineGate(const TimerSource& clock) : clock_(clock) {}

    // A request of `requestBytes` went out now, answered by `answerBytes`. With no line time
    // (characterMs 0) the line is never busy by time.
    void occupy(std::size_t requestBytes, std::size_t answerBytes, double characterMs);
    // The answer ended: the line is free.
    void release() { busyUntilMs_ = 0; }
    // How long from now until the line's busy time is up, in ms; 0 when it is.
    int waitMs() const;
    // Nothing at all has come back by the end of the busy time: a USB adapter may still hold
    // the answer's first bytes for its latency timer, so the line stays busy once for that
    // long more. A line that delivers its answers on time never gets here.
    bool extendForLatency(int latencyMs);

    // The busy time one exchange takes, in whole ms.
    static int cycleMs(std::size_t requestBytes, std::size_t answerBytes, double characterMs);

private:
    const TimerSource& clock_;
    qint64 busyUntilMs_ = 0;
    // No request has gone out yet: nothing to wait for.
    bool extended_ = true;
};

} // namespace tirno
