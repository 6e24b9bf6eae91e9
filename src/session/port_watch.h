#pragma once

#include "link/line/comm_facility.h"
#include "link/line/timer_source.h"

#include <functional>
#include <memory>
#include <optional>

namespace tirno {

// After the port was lost, watches for its device to come back (an adapter put back, a
// peer restarted on the same path; a /dev/serial/by-id/ path or a symlink counts as the
// path) and reopens it with the configuration the facility holds. It checks a few times a
// second and never busy-waits. The device must first have been seen gone: one that stays
// present failed for another reason, and reopening it in a loop would flap. An open that
// fails right after the node appears (its permissions are often set a moment later) is
// retried quietly for a few seconds; then the watch gives up and says why.
//
// A network endpoint cannot be seen coming back: the watch connects again once a second,
// for as long as it takes, and the port counts as back once a connection is up. A server
// that returns is polled again within about a second (and a connection's own time).
class PortWatch {
public:
    static constexpr int CheckIntervalMs = 250;
    static constexpr int RetryMs = 5000;
    static constexpr int ReconnectIntervalMs = 1000;

    // `reopened` runs once the port is open again; `gaveUp` once retrying ended in vain.
    PortWatch(CommFacility& comm, TimerSource& timers, std::function<void()> reopened,
              std::function<void()> gaveUp);

    // Watches the facility's device. Already watching that device, it goes on as it was: a
    // failed "Begain" in the retry window must not make the watch forget it saw the device go.
    void start();
    void stop();
    bool watching() const { return timer_->isActive(); }

private:
    void check();
    void reconnect();

    CommFacility& comm_;
    TimerSource& timers_;
    std::function<void()> reopened_;
    std::function<void()> gaveUp_;
    std::unique_ptr<OneShotTimer> timer_;
    QString device_;
    bool seenGone_ = false;
    std::optional<qint64> presentSinceMs_;
    std::optional<qint64> lastAttemptMs_;
};

} // namespace tirno
