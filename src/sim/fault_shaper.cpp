/*
 * Spoils chosen answers to reads so that a panel's handling of bad replies can be tested, and
 * passes the others through unchanged. shape() decides whether an answer is due, and spoil()
 * builds the transmit plan for the set mode. The random draws share one seeded generator, so
 * adding, dropping or reordering a draw changes what later answers get.
 */
#include "fault_shaper.h"

#include <algorithm>

namespace tirno::sim {
namespace {

constexpr std::size_t MaxNoiseBytes = 8;
constexpr std::size_t SplitChunks = 4;
constexpr std::size_t FloodChunkWithoutLine = 64; // every millisecond: 64 kB/s
constexpr std::chrono::milliseconds FloodChunkTime{1};
constexpr std::size_t NoiseInsideFrom = 3; // leaves address, function and byte count whole

TransmitPlan whole(std::vector<std::uint8_t> bytes) {
    return {TransmitPiece{{}, std::move(bytes)}};
}

std::uint8_t otherAddress(std::uint8_t address) {
    return address == CommonAddress ? CommonAddress - 1 : static_cast<std::uint8_t>(address + 1);
}

// Expects a frame that ends in its two CRC bytes. With the CRC made to fit again, a receiver has
// to notice the address itself.
std::vector<std::uint8_t> withCrcReplaced(std::vector<std::uint8_t> frame) {
    frame.resize(frame.size() - 2);
    appendCrc(frame);
    return frame;
}

// Takes its first part by value: Double passes the same reply twice, and the copy keeps insert
// from reading a vector it is growing.
std::vector<std::uint8_t> concatenated(std::vector<std::uint8_t> first,
                                       const std::vector<std::uint8_t>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

} // namespace

FaultShaper::FaultShaper(const FaultSettings& settings, SimClock::duration byteTime,
                         std::uint32_t seed)
    : settings_(settings), byteTime_(byteTime), random_(seed) {}

FaultShaper::Shaped FaultShaper::shape(const SlaveAnswer& answer) {
    if (!answer.answersRead || settings_.mode == FaultMode::None) {
        return {whole(answer.bytes), false};
    }
    // Answers to writes have returned above, so they do not shift the count. With every = 3 the
    // 3rd, 6th and 9th are spoiled; every is a divisor and must not be 0.
    ++readAnswers_;
    if (readAnswers_ % settings_.every != 0) {
        return {whole(answer.bytes), false};
    }
    return {spoil(answer.bytes), true};
}

TransmitPlan FaultShaper::spoil(const std::vector<std::uint8_t>& reply) {
    const auto exception = [&] {
        return buildExceptionReply(reply[0], ReadHoldingRegisters,
                                   ExceptionCode::ServerDeviceFailure);
    };
    switch (settings_.mode) {
    case FaultMode::None:
        break;
    case FaultMode::NoiseBefore:
        return whole(concatenated(noise(), reply));
    case FaultMode::NoiseInside: {
        // Needs a reply longer than 3 bytes. For 9 bytes the draw is 0..5 and the place 3..8, so
        // the last byte stays behind the noise.
        const std::size_t at = NoiseInsideFrom + randomBelow(reply.size() - NoiseInsideFrom);
        std::vector<std::uint8_t> spoilt = reply;
        const std::vector<std::uint8_t> inserted = noise();
        spoilt.insert(spoilt.begin() + static_cast<std::ptrdiff_t>(at), inserted.begin(),
                      inserted.end());
        return whole(std::move(spoilt));
    }
    case FaultMode::NoiseAfter:
        return whole(concatenated(reply, noise()));
    case FaultMode::BitFlip: {
        std::vector<std::uint8_t> spoilt = reply;
        // The right side of ^= is evaluated first, so the bit number is drawn before the byte
        // index.
        spoilt[randomBelow(spoilt.size())] ^= static_cast<std::uint8_t>(1U << randomBelow(8));
        return whole(std::move(spoilt));
    }
    case FaultMode::Split: {
        TransmitPlan plan;
        // Rounds up, so four pieces are enough: 73 bytes make 19, 19, 19 and 16. A short reply can
        // take fewer, as 9 bytes make three pieces of 3.
        const std::size_t chunk = (reply.size() + SplitChunks - 1) / SplitChunks;
        for (std::size_t from = 0; from < reply.size(); from += chunk) {
            const std::size_t to = std::min(reply.size(), from + chunk);
            plan.push_back({from == 0 ? std::chrono::milliseconds{0} : settings_.splitGap,
                            {reply.begin() + static_cast<std::ptrdiff_t>(from),
                             reply.begin() + static_cast<std::ptrdiff_t>(to)}});
        }
        return plan;
    }
    case FaultMode::Double:
        return whole(concatenated(reply, reply));
    case FaultMode::Partial:
        return whole(
            {reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(reply.size() / 2)});
    case FaultMode::Flood:
        return flood();
    case FaultMode::Exception:
        return whole(exception());
    case FaultMode::OtherAddress: {
        std::vector<std::uint8_t> spoilt = reply;
        spoilt[0] = otherAddress(spoilt[0]);
        return whole(withCrcReplaced(std::move(spoilt)));
    }
    case FaultMode::EchoAhead:
        return whole(concatenated(exception(), reply));
    }
    return whole(reply);
}

std::vector<std::uint8_t> FaultShaper::noise() {
    std::vector<std::uint8_t> bytes(1 + randomBelow(MaxNoiseBytes));
    std::ranges::generate(bytes, [this] { return randomByte(); });
    return bytes;
}

TransmitPlan FaultShaper::flood() {
    TransmitPlan plan;
    const auto addChunk = [&](std::size_t length, std::chrono::milliseconds pause) {
        TransmitPiece piece{pause, std::vector<std::uint8_t>(length)};
        std::ranges::generate(piece.bytes, [this] { return randomByte(); });
        plan.push_back(std::move(piece));
    };
    // Without a byte time the pauses set the pace: 500 ms gives 500 pieces of 64 bytes, 32000 in
    // all.
    if (byteTime_ == SimClock::duration::zero()) {
        for (auto sent = FloodChunkTime; sent <= settings_.floodLength; sent += FloodChunkTime) {
            addChunk(FloodChunkWithoutLine, FloodChunkTime);
        }
        return plan;
    }
    // On an emulated line the bytes follow each other without a gap for the whole time.
    const auto total = static_cast<std::size_t>(settings_.floodLength / byteTime_);
    // A byte time above 1 ms divides to 0 here, and a step of 0 would keep the loop below from
    // ending. At 250 us per byte, 500 ms gives 2000 bytes in 500 pieces of 4.
    const auto perChunk =
        std::max<std::size_t>(1, static_cast<std::size_t>(FloodChunkTime / byteTime_));
    for (std::size_t sent = 0; sent < total; sent += perChunk) {
        addChunk(std::min(perChunk, total - sent), std::chrono::milliseconds{0});
    }
    return plan;
}

std::uint8_t FaultShaper::randomByte() {
    return static_cast<std::uint8_t>(randomBelow(256));
}

// A bound of 0 would make bound - 1 wrap round to the largest std::size_t, so callers must pass at
// least 1.
std::size_t FaultShaper::randomBelow(std::size_t bound) {
    return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_);
}

} // namespace tirno::sim
