/*
 * Works out what a receiver with another character frame makes of a transmit plan. The bytes of a
 * piece are laid out as line bits in the sender's frame and cut up again at the receiver's
 * character length. The pieces are then judged together, and the last byte is spoiled if they
 * still form a valid frame.
 */
#include "framing_mismatch.h"

#include "protocol/crc16.h"

#include <bit>

namespace tirno::sim {
namespace {

constexpr bool Idle = true;
constexpr std::size_t LongestRtuFrame = 256;

bool parityBit(std::uint8_t data, Parity parity) {
    const bool oddOnes = std::popcount(data) % 2 == 1;
    switch (parity) {
    case Parity::Even:
        return oddOnes;
    case Parity::Odd:
        return !oddOnes;
    case Parity::Mark:
        return true;
    case Parity::None:
    case Parity::Space:
        break;
    }
    return false;
}

std::vector<bool> bitStream(std::span<const std::uint8_t> bytes, const LineFormat& format) {
    std::vector<bool> bits;
    bits.reserve(bytes.size() * static_cast<std::size_t>(format.bitsPerCharacter()));
    for (const std::uint8_t byte : bytes) {
        // Drops the bits the frame cannot carry before parity is worked out, so parity covers just
        // what is sent: with 7 data bits 0x81 goes out as 0x01.
        const auto data = static_cast<std::uint8_t>(byte & ((1U << format.dataBits) - 1));
        bits.push_back(false);
        for (int bit = 0; bit < format.dataBits; ++bit) {
            bits.push_back(((data >> bit) & 1U) != 0);
        }
        if (format.parity != Parity::None) {
            bits.push_back(parityBit(data, format.parity));
        }
        bits.insert(bits.end(), static_cast<std::size_t>(format.stopBits), Idle);
    }
    return bits;
}

bool passesCrc(std::span<const std::uint8_t> frame) {
    // The lower limit also keeps size() - 2 from wrapping round.
    if (frame.size() < 3 || frame.size() > LongestRtuFrame) {
        return false;
    }
    const Crc16 crc = crc16(frame, static_cast<std::int16_t>(frame.size() - 2));
    return frame[frame.size() - 2] == crc.low && frame.back() == crc.high;
}

} // namespace

std::vector<std::uint8_t> resampled(std::span<const std::uint8_t> bytes, const LineFormat& sender,
                                    const LineFormat& receiver) {
    const std::vector<bool> bits = bitStream(bytes, sender);
    const auto length = static_cast<std::size_t>(receiver.bitsPerCharacter());
    const auto bitAt = [&](std::size_t at) { return at < bits.size() ? bits[at] : Idle; };
    std::vector<std::uint8_t> received;
    // The byte count can change: two bytes sent as 8E1 are 22 bits, and an 8N1 receiver starts
    // characters at 0, 10 and 20, the last one reading a stop bit and idle line as 0xFF.
    for (std::size_t start = 0; start < bits.size(); start += length) {
        std::uint8_t data = 0;
        for (int bit = 0; bit < receiver.dataBits; ++bit) {
            if (bitAt(start + 1 + static_cast<std::size_t>(bit))) {
                data = static_cast<std::uint8_t>(data | 1U << bit);
            }
        }
        received.push_back(data);
    }
    return received;
}

TransmitPlan garbledByFraming(const TransmitPlan& plan, const LineFormat& sender,
                              const LineFormat& receiver) {
    TransmitPlan garbled;
    std::vector<std::uint8_t> whole;
    for (const TransmitPiece& piece : plan) {
        garbled.push_back({piece.pauseBefore, resampled(piece.bytes, sender, receiver)});
        whole.insert(whole.end(), garbled.back().bytes.begin(), garbled.back().bytes.end());
    }
    if (passesCrc(whole)) {
        // Searches backwards because the last piece may be empty. The byte found is the CRC's high
        // byte, so inverting it makes the check fail.
        for (auto piece = garbled.rbegin(); piece != garbled.rend(); ++piece) {
            if (!piece->bytes.empty()) {
                piece->bytes.back() = static_cast<std::uint8_t>(~piece->bytes.back());
                break;
            }
        }
    }
    return garbled;
}

} // namespace tirno::sim
