#pragma once

#include "link/comm_facility.h"

#include <QElapsedTimer>
#include <QTimer>
#include <functional>

namespace tirno {

// After the port was lost, watches for its device to come back (an adapter put back, a
// peer restarted on the same path; a /dev/serial/by-id/ path or a symlink counts as the
// path) and reopens it with the configuration the facility holds. It checks a few times a
// second and never busy-waits. The device must first have been seen gone: one that stays
// present failed for another reason, and reopening it in a loop would flap. An open that
// fails right after the node appears (its permissions are often set a moment later) is
// retried quietly for a few seconds; then the watch gives up and says why.
class PortWatch {
public:
    static constexpr int CheckIntervalMs = 250;
    static constexpr int RetryMs = 5000;

    // `reopened` runs once the port is open again; `gaveUp` once retrying ended in vain.
    PortWatch(CommFacility& comm, std::function<void()> reopened, std::function<void()> gaveUp);

    void start();
    void stop();
    bool watching() const { return timer_.isActive(); }

private:
    void check();

    CommFacility& comm_;
    std::function<void()> reopened_;
    std::function<void()> gaveUp_;
    QTimer timer_;
    bool seenGone_ = false;
    QElapsedTimer presentSince_;
};

} // namespace tirno
