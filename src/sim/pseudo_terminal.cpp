/*
 * Opens a raw pseudo-terminal and uses the slave descriptor it holds to observe what the panel has
 * left unread and which settings it chose.
 */
#include "pseudo_terminal.h"

#include "terminal_format.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <system_error>
#include <termios.h>

namespace tirno::sim {
namespace {

[[noreturn]] void throwSystemError(const char* what) {
    // Takes errno as the failed call left it, so nothing that may change errno can come between
    // the two.
    throw std::system_error(errno, std::generic_category(), what);
}

void addFlags(int fd, int statusFlags) {
    // The status flags are read first because F_SETFL replaces the whole set; passing 0 keeps them
    // as they are and only adds close-on-exec.
    const int current = ::fcntl(fd, F_GETFL);
    if (current < 0 || ::fcntl(fd, F_SETFL, current | statusFlags) < 0 ||
        ::fcntl(fd, F_SETFD, FD_CLOEXEC) < 0) {
        throwSystemError("fcntl");
    }
}

} // namespace

PseudoTerminal::PseudoTerminal() {
    termios raw{};
    ::cfmakeraw(&raw);
    raw.c_cflag |= CLOCAL | CREAD;
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, &raw, nullptr) < 0) {
        throwSystemError("openpty");
    }
    // The members own both descriptors before the next call that can throw.
    master_.reset(master);
    heldSlave_.reset(slave);
    addFlags(master, O_NONBLOCK);
    addFlags(slave, 0);

    std::array<char, 128> name{};
    if (::ptsname_r(master, name.data(), name.size()) != 0) {
        throwSystemError("ptsname_r");
    }
    slavePath_ = name.data();
}

std::size_t PseudoTerminal::unreadByPeer() const {
    // Both slave descriptors share one input queue, so ours shows what the panel left in it.
    int waiting = 0;
    if (::ioctl(heldSlave_.get(), FIONREAD, &waiting) < 0 || waiting < 0) {
        // A failed query counts as nothing unread.
        return 0;
    }
    return static_cast<std::size_t>(waiting);
}

std::optional<LineFormat> PseudoTerminal::peerFormat() const {
    return readTerminalFormat(heldSlave_.get());
}

} // namespace tirno::sim
