/*
 * Runs one-shot timers on a clock that moves only when told to. Each timer shares a State with the
 * source: the timer arms or stops it, and advance finds the earliest one due, sets the clock to
 * its time and calls its handler. The source holds the states weakly, so a destroyed timer drops
 * out.
 */
#include "fake_timer_source.h"

#include <algorithm>

namespace tirno::testing {
namespace {

class FakeTimer final : public OneShotTimer {
public:
    FakeTimer(std::shared_ptr<FakeTimerSource::State> state, const FakeTimerSource& source)
        : state_(std::move(state)), source_(source) {}
    // Starting again replaces the earlier due time; a negative wait counts as 0.
    void start(int ms) override {
        state_->active = true;
        state_->dueMs = source_.nowMs() + std::max(0, ms);
    }
    void stop() override { state_->active = false; }
    bool isActive() const override { return state_->active; }

private:
    std::shared_ptr<FakeTimerSource::State> state_;
    const FakeTimerSource& source_;
};

} // namespace

std::unique_ptr<OneShotTimer> FakeTimerSource::makeTimer(std::function<void()> fired) {
    auto state = std::make_shared<State>();
    state->fired = std::move(fired);
    timers_.push_back(state);
    return std::make_unique<FakeTimer>(std::move(state), *this);
}

qint64 FakeTimerSource::nextDueMs() const {
    qint64 earliest = -1;
    for (const auto& weak : timers_) {
        if (const auto timer = weak.lock(); timer && timer->active) {
            if (earliest < 0 || timer->dueMs < earliest) {
                earliest = timer->dueMs;
            }
        }
    }
    return earliest;
}

void FakeTimerSource::advance(qint64 ms) {
    const qint64 target = nowMs_ + ms;
    for (;;) {
        std::shared_ptr<State> due;
        for (const auto& weak : timers_) {
            const auto timer = weak.lock();
            // The strict comparison lets timers due at the same moment fire in the order they were
            // made.
            if (timer && timer->active && timer->dueMs <= target &&
                (!due || timer->dueMs < due->dueMs)) {
                due = timer;
            }
        }
        if (!due) {
            break;
        }
        nowMs_ = std::max(nowMs_, due->dueMs);
        // Disarmed before the handler runs, so a handler that starts its timer again leaves it
        // armed. The scan is over by then, so handlers may also make timers or advance the clock.
        due->active = false;
        const auto fired = due->fired;
        fired();
    }
    // A timer's handler may itself have moved the clock on (a box's event loop, say): time
    // never runs back.
    nowMs_ = std::max(nowMs_, target);
    std::erase_if(timers_, [](const std::weak_ptr<State>& weak) { return weak.expired(); });
}

// The limit ends a timer that keeps rearming: one of 1000 ms fires 60 times in 60000. The clock
// stops at the last firing, not at the limit.
void FakeTimerSource::runUntilIdle(qint64 mostMs) {
    const qint64 end = nowMs_ + mostMs;
    while (nextDueMs() >= 0 && nextDueMs() <= end) {
        advance(nextDueMs() - nowMs_);
    }
}

} // namespace tirno::testing
