#include "sim_traffic.h"

#include "fixtures/hex.h"

#include <fstream>
#include <iterator>
#include <string_view>

namespace tirno::robustness {
namespace {

constexpr std::uint8_t ReadHoldingRegisters = 0x03;

// A log line reads "[   seconds] text"; the banner line has no stamp.
std::string_view textOf(std::string_view line) {
    const auto stampEnd = line.find("] ");
    if (line.empty() || line.front() != '[' || stampEnd == std::string_view::npos) {
        return {};
    }
    return line.substr(stampEnd + 2);
}

} // namespace

std::vector<Bytes> SimTraffic::requestsWithFunction(std::uint8_t function) const {
    std::vector<Bytes> matching;
    for (const Bytes& request : requests) {
        if (request.size() > 1 && request[1] == function) {
            matching.push_back(request);
        }
    }
    return matching;
}

SimTraffic readSimTraffic(const std::string& logPath) {
    SimTraffic traffic;
    std::ifstream file(logPath, std::ios::binary);
    const std::string log{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // A read request is answered unless the very next line says it was not for this
    // instrument: the simulator logs both in one go.
    bool readPending = false;
    const auto settlePendingRead = [&] {
        traffic.readAnswers += readPending ? 1 : 0;
        readPending = false;
    };
    // The simulator may be writing as this reads: only lines that are complete count.
    for (std::size_t from = 0, end = log.find('\n'); end != std::string::npos;
         from = end + 1, end = log.find('\n', from)) {
        const std::string_view text = textOf(std::string_view(log).substr(from, end - from));
        if (text.starts_with("not for this instrument")) {
            readPending = false;
            continue;
        }
        settlePendingRead();
        if (text.starts_with("rx ")) {
            Bytes frame = fromHex(std::string(text.substr(3)));
            readPending = frame.size() > 1 && frame[1] == ReadHoldingRegisters;
            traffic.requests.push_back(std::move(frame));
        } else if (text.starts_with("tx ")) {
            const Bytes chunk = fromHex(std::string(text.substr(3)));
            traffic.sent.insert(traffic.sent.end(), chunk.begin(), chunk.end());
        } else if (text.starts_with("fault ")) {
            ++traffic.spoiledAnswers;
        } else if (text.starts_with("hanging up")) {
            traffic.hungUp = true;
        }
    }
    settlePendingRead();
    return traffic;
}

} // namespace tirno::robustness
