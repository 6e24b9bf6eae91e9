#pragma once

// Timers on virtual time: nothing fires until the test advances the clock, and then every
// timer due fires in time order, each with the clock at its own due time.

#include "link/line/timer_source.h"

#include <memory>
#include <vector>

namespace tirno::testing {

class FakeTimerSource final : public TimerSource {
public:
    std::unique_ptr<OneShotTimer> makeTimer(std::function<void()> fired) override;
    qint64 nowMs() const override { return nowMs_; }

    // Moves the clock `ms` on, firing what falls due on the way.
    void advance(qint64 ms);
    // Moves the clock on until no timer is armed or `mostMs` have passed.
    void runUntilIdle(qint64 mostMs = 60000);
    // The earliest due time of an armed timer, or -1.
    qint64 nextDueMs() const;

    struct State {
        bool active = false;
        qint64 dueMs = 0;
        std::function<void()> fired;
    };

private:
    qint64 nowMs_ = 0;
    std::vector<std::weak_ptr<State>> timers_;
};

} // namespace tirno::testing
