#include "qt_poll_timer.h"

#include "session/link_settings.h"

namespace tirno {

// Qt lets a coarse timer fire up to 5% early or late to batch wake-ups; the poll rate is
// the technician's Delay, so ticks keep to the millisecond.
QtPollTimer::QtPollTimer() {
    timer_.setObjectName(QStringLiteral("Timer1"));
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(FirstPollIntervalMs);
}

void QtPollTimer::start() {
    timer_.start();
    if (switched_) {
        switched_();
    }
}

void QtPollTimer::stop() {
    timer_.stop();
    if (switched_) {
        switched_();
    }
}

} // namespace tirno
