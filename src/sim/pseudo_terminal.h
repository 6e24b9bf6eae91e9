#pragma once

#include "served_line.h"
#include "unique_fd.h"

#include <string>

namespace tirno::sim {

// A new pseudo-terminal in raw mode; the simulator works its master side and the panel
// opens the slave device. The simulator keeps a slave descriptor of its own open all the
// time: without it the master would see a hangup (EIO, POLLHUP) whenever the panel closes
// the port, and bytes waiting for the panel would be thrown away.
class PseudoTerminal final : public ServedLine {
public:
    // Opens one; throws std::system_error when the system has none to give.
    PseudoTerminal();

    int fd() const override { return master_.get(); }
    const std::string& peerDevicePath() const override { return slavePath_; }
    std::size_t unreadByPeer() const override;
    // Both slave descriptors share one terminal, so ours shows the panel's settings.
    std::optional<LineFormat> peerFormat() const override;

private:
    UniqueFd master_;
    UniqueFd heldSlave_;
    std::string slavePath_;
};

} // namespace tirno::sim
