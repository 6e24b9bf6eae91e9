/*
 * Opens a terminal device raw and non-blocking, and gives tests timed reads and complete writes on
 * it. The receiving methods turn their limit into a steady-clock deadline and call readSome until
 * they have enough, the line falls silent or it ends. They share nothing but the descriptor, so
 * bytes taken by one call are gone for the next. waitForHangup polls for itself and throws away
 * the data it meets.
 */
#include "line_peer.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace tirno::sim::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll() takes a negative timeout as "wait forever"; a deadline already past
// makes it a plain check instead.
int millisecondsUntil(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

speed_t speedCode(int baud) {
    switch (baud) {
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    default:
        throw std::runtime_error("no speed code for " + std::to_string(baud));
    }
}

} // namespace

// O_NOCTTY keeps the device from becoming the test's controlling terminal, and O_CLOEXEC keeps
// programs the test starts from holding the line open.
LinePeer::LinePeer(const std::string& device, std::optional<PeerSettings> settings)
    : fd_(::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {
    if (fd_ < 0) {
        throw std::runtime_error("cannot open " + device);
    }
    // Starting from the device's current settings is what leaves the speed alone when no settings
    // are given.
    termios raw{};
    ::tcgetattr(fd_, &raw);
    ::cfmakeraw(&raw);
    if (settings) {
        ::cfsetspeed(&raw, speedCode(settings->baud));
        if (settings->stopBits == 2) {
            raw.c_cflag |= CSTOPB;
        }
    }
    // The destructor doesn't run when a constructor throws, so the descriptor is closed here
    // first.
    if (::tcsetattr(fd_, TCSANOW, &raw) < 0) {
        ::close(fd_);
        throw std::runtime_error("cannot set up " + device);
    }
}

LinePeer::~LinePeer() {
    ::close(fd_);
}

void LinePeer::send(std::span<const std::uint8_t> bytes) {
    std::size_t sent = 0;
    // A write may take only part of the bytes, or none when the buffer is full (EAGAIN); the loop
    // then retries at once from the first unsent byte.
    while (sent < bytes.size()) {
        const ssize_t written = ::write(fd_, bytes.data() + sent, bytes.size() - sent);
        if (written < 0 && errno != EAGAIN && errno != EINTR) {
            throw std::runtime_error("write to the line failed");
        }
        sent += written > 0 ? static_cast<std::size_t>(written) : 0;
    }
}

bool LinePeer::readSome(Bytes& into, Clock::time_point deadline) {
    pollfd watched{fd_, POLLIN, 0};
    // Testing POLLIN and not POLLHUP lets data still waiting on a line that has hung up be read
    // before the end is reported.
    if (::poll(&watched, 1, millisecondsUntil(deadline)) <= 0 || (watched.revents & POLLIN) == 0) {
        return false;
    }
    std::uint8_t buffer[1024];
    const ssize_t count = ::read(fd_, buffer, sizeof buffer);
    if (count <= 0) {
        return false;
    }
    into.insert(into.end(), buffer, buffer + count);
    return true;
}

Bytes LinePeer::receive(std::size_t count, std::chrono::milliseconds limit) {
    Bytes received;
    const auto deadline = Clock::now() + limit;
    // One read takes up to 1024 bytes, so the result can be longer than `count`; it is shorter
    // when the limit passes or the line ends.
    while (received.size() < count && readSome(received, deadline)) {
    }
    return received;
}

Bytes LinePeer::receiveUntilQuiet(std::chrono::milliseconds quiet,
                                  std::chrono::milliseconds limit) {
    Bytes received;
    const auto giveUpAt = Clock::now() + limit;
    // Each read renews the quiet window, but never past giveUpAt: with the defaults, a byte at 9.9
    // s leaves only 100 ms more.
    while (readSome(received, std::min(giveUpAt, Clock::now() + quiet))) {
    }
    return received;
}

std::vector<Arrival> LinePeer::arrivals(std::size_t count, std::chrono::milliseconds limit) {
    std::vector<Arrival> arrived;
    std::size_t total = 0;
    const auto deadline = Clock::now() + limit;
    while (total < count) {
        Arrival arrival;
        if (!readSome(arrival.bytes, deadline)) {
            break;
        }
        arrival.at = Clock::now();
        total += arrival.bytes.size();
        arrived.push_back(std::move(arrival));
    }
    return arrived;
}

bool LinePeer::waitForHangup(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        pollfd watched{fd_, POLLIN, 0};
        if (::poll(&watched, 1, millisecondsUntil(deadline)) <= 0) {
            continue;
        }
        if ((watched.revents & (POLLHUP | POLLERR)) != 0) {
            return true;
        }
        std::uint8_t buffer[256];
        const ssize_t count = ::read(fd_, buffer, sizeof buffer);
        if (count == 0 || (count < 0 && errno != EAGAIN)) {
            return true;
        }
    }
    return false;
}

Bytes askAndCollect(LinePeer& peer, std::span<const std::uint8_t> request) {
    peer.send(request);
    return peer.receiveUntilQuiet();
}

} // namespace tirno::sim::testing
