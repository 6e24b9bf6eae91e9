#pragma once

namespace tirno {

// The poll timer Timer1 as the session drives it: a periodic timer with a running flag and
// an interval of 1..65535 ms. The window implements it with a QTimer; tests with a fake.
class PollTimer {
public:
    virtual ~PollTimer() = default;
    virtual bool isActive() const = 0;
    // Starts a fresh interval from now, also when the timer is already running.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual int interval() const = 0;
    // A running timer restarts from now with the new interval.
    virtual void setInterval(int ms) = 0;
};

} // namespace tirno
