#pragma once

#include <chrono>
#include <cstdint>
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

// The panel's end of the line in a test: the device tirno-sim printed, opened raw.
class LinePeer {
public:
    // Opens `device`; throws std::runtime_error when it cannot.
    explicit LinePeer(const std::string& device);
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
