#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tirno::robustness {

using Bytes = std::vector<std::uint8_t>;

// What tirno-sim --verbose wrote about the line, read back from its log file: the requests
// it took, the answers it owed and which of them it spoiled, and every byte it put on the
// line toward the panel.
struct SimTraffic {
    // Every frame the simulator took off the line, in order. Its framer takes only frames
    // whose CRC holds, so these are exactly the well-formed frames the panel sent.
    std::vector<Bytes> requests;
    // Read requests it answered, and how many of those answers a fault mode spoiled.
    int readAnswers = 0;
    int spoiledAnswers = 0;
    // The bytes written toward the panel, in line order.
    Bytes sent;
    bool hungUp = false;

    int cleanReadAnswers() const { return readAnswers - spoiledAnswers; }
    // The requests with function code `function`.
    std::vector<Bytes> requestsWithFunction(std::uint8_t function) const;
};

SimTraffic readSimTraffic(const std::string& logPath);

} // namespace tirno::robustness
