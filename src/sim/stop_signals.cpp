/*
 * Installs a handler that does no more than set a flag, blocks the stop signals around it, and
 * puts the earlier handlers and mask back on destruction.
 */
#include "stop_signals.h"

#include <array>

namespace tirno::sim {
namespace {

constexpr std::array StopSignalNumbers{SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t stopSignalArrived = 0;

extern "C" void noteStopSignal(int) {
    stopSignalArrived = 1;
}

} // namespace

StopSignals::StopSignals() {
    stopSignalArrived = 0;
    sigset_t stopSet;
    sigemptyset(&stopSet);
    struct sigaction action {};
    action.sa_handler = noteStopSignal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < StopSignalNumbers.size(); ++i) {
        sigaddset(&stopSet, StopSignalNumbers[i]);
        sigaction(StopSignalNumbers[i], &action, &previousActions_[i]);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previousPipeAction_);

    sigprocmask(SIG_BLOCK, &stopSet, &previousMask_);
    // Built from the earlier mask, so other signals the caller had blocked stay blocked during the
    // wait.
    waitMask_ = previousMask_;
    for (const int number : StopSignalNumbers) {
        sigdelset(&waitMask_, number);
    }
}

StopSignals::~StopSignals() {
    // The mask goes back first, while the handler is still in place: a pending stop signal then
    // sets the flag instead of meeting the earlier action.
    sigprocmask(SIG_SETMASK, &previousMask_, nullptr);
    for (std::size_t i = 0; i < StopSignalNumbers.size(); ++i) {
        sigaction(StopSignalNumbers[i], &previousActions_[i], nullptr);
    }
    sigaction(SIGPIPE, &previousPipeAction_, nullptr);
}

bool StopSignals::stopRequested() const {
    return stopSignalArrived != 0;
}

} // namespace tirno::sim
