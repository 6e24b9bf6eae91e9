#pragma once

#include "session/poll_timer.h"

#include <QTimer>

namespace tirno {

// Timer1, the poll timer, over a QTimer: stopped at start with an interval of 1000 ms.
class QtPollTimer final : public PollTimer {
public:
    QtPollTimer();

    QTimer& timer() { return timer_; }

    bool isActive() const override { return timer_.isActive(); }
    void start() override { timer_.start(); }
    void stop() override { timer_.stop(); }
    int interval() const override { return timer_.interval(); }
    void setInterval(int ms) override { timer_.setInterval(ms); }

private:
    QTimer timer_;
};

} // namespace tirno
