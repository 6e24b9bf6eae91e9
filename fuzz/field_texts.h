#pragma once

// The texts the fuzzer types into the panel's fields, each with what the panel's number
// rule makes of it, worked out by hand from the rule as the technician is told it (leading
// blanks skipped, the leading number read exactly, the rest ignored, no number reads as 0,
// ties to even). Ordinary values sit beside hostile ones: empty, words, a sign, a fraction
// on a tie, out of range, beyond 64 bits, "nan", hexadecimal, full-width digits.

#include <QString>
#include <cstdint>
#include <optional>

namespace tirno::fuzzing {

struct FieldText {
    QString text;
    // The rounded number; std::nullopt when it lies beyond 64 bits.
    std::optional<std::int64_t> number;
    // Whether the text holds a number at all ("", "abc" and "nan" do not: they read as 0).
    bool holdsNumber = true;

    // As a frame byte (an address) or a register value: std::nullopt when it does not fit.
    std::optional<std::uint8_t> asByte() const;
    std::optional<std::uint16_t> asRegisterValue() const;
};

// The text a script byte picks.
const FieldText& fieldText(std::uint8_t pick);

} // namespace tirno::fuzzing
