#pragma once

#include "session/poll_timer.h"

#include <QTimer>
#include <functional>

namespace tirno {

// Timer1, the poll timer, over a QTimer: stopped at start with an interval of 1000 ms.
class QtPollTimer final : public PollTimer {
public:
    QtPollTimer();

    QTimer& timer() { return timer_; }
    // Called after every start() and stop(), for whoever shows whether the panel polls.
    void setSwitched(std::function<void()> switched) { switched_ = std::move(switched); }

    bool isActive() const override { return timer_.isActive(); }
    void start() override;
    void stop() override;
    int interval() const override { return timer_.interval(); }
    void setInterval(int ms) override { timer_.setInterval(ms); }

private:
    QTimer timer_;
    std::function<void()> switched_;
};

} // namespace tirno
