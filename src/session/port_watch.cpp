/*
 * Polls for a lost device with a one-shot timer. start() records whether the device is present,
 * and check() tries to open the port only after an absence has been seen.
 */
#include "port_watch.h"

namespace tirno {

PortWatch::PortWatch(CommFacility& comm, TimerSource& timers, std::function<void()> reopened,
                     std::function<void()> gaveUp)
    : comm_(comm), timers_(timers), reopened_(std::move(reopened)), gaveUp_(std::move(gaveUp)),
      timer_(timers.makeTimer([this] { check(); })) {}

void PortWatch::start() {
    if (watching() && device_ == comm_.device()) {
        return;
    }
    device_ = comm_.device();
    seenGone_ = !comm_.deviceAvailable();
    presentSinceMs_.reset();
    timer_->start(CheckIntervalMs);
}

void PortWatch::stop() {
    timer_->stop();
}

void PortWatch::check() {
    // Re-armed first, as the timer fires once. The later stop() precedes the callback, so a
    // callback that calls start() keeps its new watch.
    timer_->start(CheckIntervalMs);
    if (!comm_.deviceAvailable()) {
        seenGone_ = true;
        presentSinceMs_.reset();
        return;
    }
    if (!seenGone_) {
        return;
    }
    if (!presentSinceMs_) {
        presentSinceMs_ = timers_.nowMs();
    }
    comm_.setPortOpen(true);
    if (comm_.portOpen()) {
        stop();
        reopened_();
    } else if (timers_.nowMs() - *presentSinceMs_ >= RetryMs) {
        stop();
        gaveUp_();
    }
}

} // namespace tirno
