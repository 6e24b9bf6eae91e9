#pragma once

#include "link/line/timer_source.h"
#include "session/poll_timer.h"

#include <functional>
#include <memory>

namespace tirno::testing {

// Timer1 on a test's clock: a periodic timer that fires `tick` every interval while running,
// as the window's QTimer does.
class VirtualPollTimer final : public PollTimer {
public:
    VirtualPollTimer(TimerSource& timers, std::function<void()> tick)
        : tick_(std::move(tick)), timer_(timers.makeTimer([this] { fire(); })) {}

    bool isActive() const override { return timer_->isActive(); }
    void start() override { timer_->start(ms_); }
    void stop() override { timer_->stop(); }
    int interval() const override { return ms_; }
    void setInterval(int ms) override {
        ms_ = ms;
        if (timer_->isActive()) {
            timer_->start(ms_);
        }
    }

private:
    void fire() {
        timer_->start(ms_);
        tick_();
    }

    int ms_ = 1000;
    std::function<void()> tick_;
    std::unique_ptr<OneShotTimer> timer_;
};

} // namespace tirno::testing
