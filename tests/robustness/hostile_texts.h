#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tirno::robustness {

// A text a technician could type or paste into a numeric field, and the integer the panel's
// number rule makes of it: leading blanks skipped, the leading number read exactly, anything
// else ignored, no number at all read as 0, rounded to nearest with ties to even.
// std::nullopt: a number too large to become an integer at all.
struct HostileText {
    std::string name;
    QString text;
    std::optional<std::int64_t> number;
    // No number at all: the rule reads it as 0, but it names no address to write to.
    bool numberless = false;
};

// Empty and blank fields, signs, values just past every range, exponents far out, forty
// digits, words that other parsers take for numbers, full-width digits, halves on every
// range's edge and two 10,000-character pastes.
std::vector<HostileText> hostileTexts();

} // namespace tirno::robustness
