#pragma once

#include <csignal>

namespace tirno::sim {

// SIGINT, SIGTERM and SIGHUP ask the simulator to stop. They stay blocked except while the
// serve loop waits in ppoll() with waitMask(), so a signal either interrupts that wait or is
// noticed right before it, never lost between the check and the wait. SIGPIPE is ignored:
// a vanished peer shows as a write error instead. One instance at a time.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    bool stopRequested() const;

    // The signal mask to wait with: the one in force before, with the stop signals open.
    const sigset_t* waitMask() const { return &waitMask_; }

private:
    sigset_t previousMask_{};
    sigset_t waitMask_{};
    struct sigaction previousActions_[3]{}; // one for each of SIGINT, SIGTERM, SIGHUP
    struct sigaction previousPipeAction_ {};
};

} // namespace tirno::sim
