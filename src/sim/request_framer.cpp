/*
 * Collects received bytes and slides an eight-byte window over them, cutting out a frame where the
 * CRC fits and setting one byte aside where it does not.
 */
#include "request_framer.h"

#include "protocol/crc16.h"

#include <algorithm>
#include <utility>

namespace tirno::sim {
namespace {

constexpr std::size_t FrameLength = std::tuple_size_v<RequestFrame>;

bool crcChecks(std::span<const std::uint8_t> candidate) {
    const Crc16 crc = crc16(candidate, FrameLength - 2);
    return candidate[FrameLength - 2] == crc.low && candidate[FrameLength - 1] == crc.high;
}

} // namespace

std::vector<RequestFrame> RequestFramer::feed(std::span<const std::uint8_t> received) {
    pending_.insert(pending_.end(), received.begin(), received.end());
    std::vector<RequestFrame> frames;
    std::size_t start = 0;
    // `start` never passes the end of the buffer, so the unsigned subtraction cannot wrap.
    while (pending_.size() - start >= FrameLength) {
        const std::span<const std::uint8_t> candidate(pending_.data() + start, FrameLength);
        if (crcChecks(candidate)) {
            RequestFrame frame{};
            std::copy(candidate.begin(), candidate.end(), frame.begin());
            frames.push_back(frame);
            start += FrameLength;
        } else {
            // One noise byte before a good frame makes nine bytes: the first window fails, this
            // byte is skipped, and the second window matches.
            skipped_.push_back(pending_[start]);
            ++start;
        }
    }
    // Erased once after the loop, since `start` indexes the unshortened buffer.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(start));
    return frames;
}

std::vector<std::uint8_t> RequestFramer::takeSkipped() {
    return std::exchange(skipped_, {});
}

} // namespace tirno::sim
