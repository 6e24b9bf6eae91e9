/*
 * Opens an existing terminal device without blocking and puts it in raw mode, changing its speed
 * only for a rate in the table.
 */
#include "serial_device.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <termios.h>
#include <utility>

namespace tirno::sim {
namespace {

// termios takes speed constants, not plain numbers, so each rate needs its pair here.
constexpr std::array<std::pair<int, speed_t>, 9> KnownRates{{
    {1200, B1200},
    {2400, B2400},
    {4800, B4800},
    {9600, B9600},
    {19200, B19200},
    {38400, B38400},
    {57600, B57600},
    {115200, B115200},
    {230400, B230400},
}};

[[noreturn]] void throwSystemError(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

} // namespace

SerialDevice::SerialDevice(const std::string& path, std::optional<int> baud) : path_(path) {
    // O_NOCTTY keeps the device from becoming the controlling terminal; O_NONBLOCK also keeps the
    // open from waiting for a carrier.
    fd_.reset(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd_.isOpen()) {
        throwSystemError(path);
    }
    termios settings{};
    if (::tcgetattr(fd_.get(), &settings) < 0) {
        throwSystemError(path + ": not a terminal");
    }
    ::cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    // Without a baud the search is for 0, which matches no entry; as with an unlisted rate, the
    // speed read from the device stays.
    const auto rate =
        std::ranges::find(KnownRates, baud.value_or(0), &std::pair<int, speed_t>::first);
    if (rate != KnownRates.end()) {
        ::cfsetspeed(&settings, rate->second);
    }
    if (::tcsetattr(fd_.get(), TCSANOW, &settings) < 0) {
        throwSystemError(path);
    }
}

} // namespace tirno::sim
