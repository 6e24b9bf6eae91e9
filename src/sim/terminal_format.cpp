#include "terminal_format.h"

// The kernel's own termios2 carries the speed as a number, whatever the rate; the C
// library's termios (which cannot be included beside it) knows only the B* constants.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace tirno::sim {
namespace {

int dataBitsOf(tcflag_t cflag) {
    switch (cflag & CSIZE) {
    case CS5:
        return 5;
    case CS6:
        return 6;
    case CS7:
        return 7;
    default:
        return 8;
    }
}

Parity parityOf(tcflag_t cflag) {
    if ((cflag & PARENB) == 0) {
        return Parity::None;
    }
    const bool odd = (cflag & PARODD) != 0;
    if ((cflag & CMSPAR) != 0) {
        return odd ? Parity::Mark : Parity::Space;
    }
    return odd ? Parity::Odd : Parity::Even;
}

} // namespace

std::optional<LineFormat> readTerminalFormat(int fd) {
    termios2 settings{};
    if (::ioctl(fd, TCGETS2, &settings) < 0) {
        return std::nullopt;
    }
    return LineFormat{static_cast<int>(settings.c_ospeed), parityOf(settings.c_cflag),
                      dataBitsOf(settings.c_cflag), (settings.c_cflag & CSTOPB) != 0 ? 2 : 1};
}

} // namespace tirno::sim
