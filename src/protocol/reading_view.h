#pragma once

#include "register_map.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace tirno {

// One poll reply as the panel shows it.
struct ReadingView {
    std::int64_t DisplayValue = 0; // tenths, sign rule applied
    std::uint32_t AD_TOTO = 0;
    std::uint32_t AD_GAIN = 0;
    std::uint32_t AD_OFFT = 0;
    std::int64_t LinearCorrectionValue = 0; // tenths, sign rule applied
    std::uint16_t frequ = 0;
    std::uint16_t mode = 0;
    std::uint16_t BAUD = 0;
    std::uint16_t ADD = 0;
    std::uint16_t DS_H = 0;
    std::uint16_t DS_L = 0;
    // "ONE" upper, "ONE" lower, "TWO" upper, "TWO" lower, "THREE" upper, "THREE" lower.
    std::array<std::uint16_t, CorrectionValueCount> corrections{};

    friend bool operator==(const ReadingView&, const ReadingView&) = default;
};

// The instrument's signed 32-bit pairs: anything above 2^24 stands for a negative number
// (x - 2^32). The bound is the instrument's, not 2^31: 16777217 is already negative.
std::int64_t applySignRule(std::uint32_t pairValue);

// Decodes an accepted poll reply (it reads positions 3..50 only). An input too short to
// hold those positions (fewer than 51 bytes) gives std::nullopt: it is not decoded.
std::optional<ReadingView> decodeReply(std::span<const std::uint8_t> reply);

} // namespace tirno
