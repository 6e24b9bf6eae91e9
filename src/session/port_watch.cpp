#include "port_watch.h"

namespace tirno {

PortWatch::PortWatch(CommFacility& comm, std::function<void()> reopened,
                     std::function<void()> gaveUp)
    : comm_(comm), reopened_(std::move(reopened)), gaveUp_(std::move(gaveUp)) {
    timer_.setInterval(CheckIntervalMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { check(); });
}

void PortWatch::start() {
    seenGone_ = !comm_.deviceAvailable();
    presentSince_.invalidate();
    timer_.start();
}

void PortWatch::stop() {
    timer_.stop();
}

void PortWatch::check() {
    if (!comm_.deviceAvailable()) {
        seenGone_ = true;
        presentSince_.invalidate();
        return;
    }
    if (!seenGone_) {
        return;
    }
    if (!presentSince_.isValid()) {
        presentSince_.start();
    }
    comm_.setPortOpen(true);
    if (comm_.portOpen()) {
        stop();
        reopened_();
    } else if (presentSince_.elapsed() >= RetryMs) {
        stop();
        gaveUp_();
    }
}

} // namespace tirno
