#pragma once

#include "timer_source.h"

#include <QElapsedTimer>

namespace tirno {

// Precise QTimers and a monotonic clock: the line's silences are a few milliseconds long.
class QtTimerSource final : public TimerSource {
public:
    QtTimerSource();
    std::unique_ptr<OneShotTimer> makeTimer(std::function<void()> fired) override;
    qint64 nowMs() const override { return clock_.elapsed(); }

private:
    QElapsedTimer clock_;
};

} // namespace tirno
