#pragma once

// The one seam through which the link and the session get time: single-shot timers and a
// monotonic clock in milliseconds. The program uses Qt's timers; tests use a fake that runs
// on virtual time, so that timing decisions (a reply's silence, the line's busy time, write
// pacing, the port watch) are tested without sleeping.

#include <QtGlobal>
#include <functional>
#include <memory>

namespace tirno {

class OneShotTimer {
public:
    virtual ~OneShotTimer() = default;
    // (Re)starts the timer: it fires once, `ms` from now, unless stopped or restarted first.
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

class TimerSource {
public:
    virtual ~TimerSource() = default;
    // A timer that calls `fired` on the owning thread from the event loop, never from
    // inside start().
    virtual std::unique_ptr<OneShotTimer> makeTimer(std::function<void()> fired) = 0;
    // Milliseconds on a monotonic clock.
    virtual qint64 nowMs() const = 0;
};

} // namespace tirno
