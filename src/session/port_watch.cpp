#include "port_watch.h"

#include "link/transport/network_endpoint.h"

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
    lastAttemptMs_.reset();
    timer_->start(CheckIntervalMs);
}

void PortWatch::stop() {
    timer_->stop();
}

void PortWatch::check() {
    timer_->start(CheckIntervalMs);
    if (isNetworkEndpoint(device_)) {
        reconnect();
        return;
    }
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

// A connection under way answers by itself: up, or reported lost by the facility, which
// leaves the port closed for the next attempt.
void PortWatch::reconnect() {
    if (comm_.portOpen()) {
        if (!comm_.portConnecting()) {
            stop();
            reopened_();
        }
        return;
    }
    const qint64 now = timers_.nowMs();
    if (lastAttemptMs_ && now - *lastAttemptMs_ < ReconnectIntervalMs) {
        return;
    }
    lastAttemptMs_ = now;
    comm_.setPortOpen(true);
}

} // namespace tirno
