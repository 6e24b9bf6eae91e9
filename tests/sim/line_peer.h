#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tirno::sim::testing {

using Bytes = std::vector<std::uint8_t>;

// What one read of the line took, and when.
struct Arrival {
    Bytes bytes;
    std::chrono::steady_clock::time_point at;
};

// Line settings a test sets on its end, as the panel does when it opens the port: what a
// pseudo-terminal takes (any speed, 1 or 2 stop bits; 8 data bits, no parity).
struct PeerSettings {
    int baud = 9600; // 9600, 19200 or 38400
    int stopBits = 1;
};

// The panel's end of the line in a test: the device tirno-sim printed, opened raw.
class LinePeer {
public:
    // Opens `device`, with `settings` when given (otherwise the speed stays as it was);
    // throws std::runtime_error when it cannot.
    explicit LinePeer(const std::string& device,
                      std::optional<PeerSettings> settings = std::nullopt);
    ~LinePeer();
    LinePeer(const LinePeer&) = delete;
    LinePeer& operator=(const LinePeer&) = delete;

    void send(std::span<const std::uint8_t> bytes);

    // Bytes as they arrive until `count` have come or `limit` has passed.
    Bytes receive(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds{5});

    // Bytes as they arrive until none has come for `quiet`, waiting at most `limit` in all.
    Bytes receiveUntilQuiet(std::chrono::milliseconds quiet = std::chrono::milliseconds{300},
                            std::chrono::milliseconds limit = std::chrono::seconds{10});

    // The reads in which `count` bytes arrived, within `limit`, each taken as soon as poll()
    // reports data: pieces written with pauses between them come apart (pieces written
    // closer together than the test is scheduled may still share a read).
    std::vector<Arrival> arrivals(std::size_t count,
                                  std::chrono::milliseconds limit = std::chrono::seconds{5});

    // Waits at most `limit` for the line to report a hangup (POLLHUP, or a read that ends).
    bool waitForHangup(std::chrono::milliseconds limit);

private:
    // Waits for readable data up to `deadline`; appends what is there to `into`; false on
    // timeout or when the line has ended.
    bool readSome(Bytes& into, std::chrono::steady_clock::time_point deadline);

    int fd_ = -1;
};

// Sends `request` and returns the answer: everything until the line has been quiet for a
// while (see receiveUntilQuiet).
Bytes askAndCollect(LinePeer& peer, std::span<const std::uint8_t> request);

} // namespace tirno::sim::testing
