/*
 * Turns typed text into a 64-bit integer without going through floating point. LeadingNumberReader
 * scans the text once into a Decimal, and roundHalfToEven then builds the magnitude digit by
 * digit, rounds it and applies the sign last. An empty optional from the reader means there is no
 * number, while one from the rounding means the number is out of range.
 */
#include "number_rule.h"

#include <limits>
#include <string>

namespace tirno {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// An exponent beyond this cannot change the verdict (nothing of more than 19 digits fits
// in 64 bits), so larger ones are clamped here to keep the arithmetic free of overflow.
constexpr std::int64_t ExponentClamp = 1'000'000'000;

// The number as a decimal: value = significand × 10^exponent, the significand written
// without leading zeros.
struct Decimal {
    bool negative = false;
    std::string significand;
    std::int64_t exponent = 0;
};

// Good for one read() only, since the position and the number built so far stay in the object.
class LeadingNumberReader {
public:
    explicit LeadingNumberReader(std::string_view text) : text_(text) {}

    // Reads the leading number; std::nullopt when the text has none.
    std::optional<Decimal> read() {
        while (pos_ < text_.size() && isBlank(text_[pos_])) {
            ++pos_;
        }
        if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) {
            number_.negative = text_[pos_] == '-';
            ++pos_;
        }
        bool sawDigit = readDigits(false);
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            // readDigits stands first so that the fraction is consumed even when digits came
            // before the point.
            sawDigit = readDigits(true) || sawDigit;
        }
        if (!sawDigit) {
            return std::nullopt;
        }
        readExponent();
        return number_;
    }

private:
    bool readDigits(bool afterPoint) {
        bool any = false;
        while (pos_ < text_.size() && isDigit(text_[pos_])) {
            const char c = text_[pos_++];
            any = true;
            // Zeros after the point count here even when they are not stored: "0.05" becomes
            // significand "5" with exponent -2.
            if (afterPoint) {
                --number_.exponent;
            }
            if (c != '0' || !number_.significand.empty()) {
                number_.significand.push_back(c);
            }
        }
        return any;
    }

    // "e" or "E", an optional sign and at least one digit; otherwise the "e" is not part
    // of the number and reading has already stopped before it.
    void readExponent() {
        std::size_t p = pos_;
        if (p >= text_.size() || (text_[p] != 'e' && text_[p] != 'E')) {
            return;
        }
        ++p;
        bool negative = false;
        if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) {
            negative = text_[p] == '-';
            ++p;
        }
        if (p >= text_.size() || !isDigit(text_[p])) {
            return;
        }
        std::int64_t exponent = 0;
        for (; p < text_.size() && isDigit(text_[p]); ++p) {
            // Clamping at each digit keeps the intermediate value at or below 10,000,000,009,
            // however many digits follow.
            exponent = std::min(ExponentClamp, exponent * 10 + (text_[p] - '0'));
        }
        number_.exponent += negative ? -exponent : exponent;
        // pos_ moves only once a digit is confirmed, so "12e" and "12e+" both read as 12.
        pos_ = p;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    Decimal number_;
};

bool anyNonZero(std::string_view digits) {
    return digits.find_first_not_of('0') != digits.npos;
}

std::optional<std::int64_t> roundHalfToEven(const Decimal& number) {
    const auto& digits = number.significand;
    // How many digits stand before the point: "12.5" is held as 125 with exponent -1, giving 2,
    // and "12e2" gives 4.
    const std::int64_t integerDigits = static_cast<std::int64_t>(digits.size()) + number.exponent;
    // A zero has an empty significand and leaves here, so "0e400" is 0 and not out of range.
    if (digits.empty() || integerDigits < 0) {
        return 0; // below 0.1 in magnitude: rounds to 0
    }
    constexpr std::int64_t MostDigitsInUint64 = 20;
    // Without leading zeros, 21 digits cannot fit. Twenty may, so the checked arithmetic below
    // decides; this test also bounds the loop for huge exponents.
    if (integerDigits > MostDigitsInUint64) {
        return std::nullopt;
    }
    std::uint64_t magnitude = 0;
    for (std::int64_t i = 0; i < integerDigits; ++i) {
        const auto index = static_cast<std::size_t>(i);
        // Positions past the written digits are zeros supplied by the exponent, as in "12e2".
        const unsigned digit =
            index < digits.size() ? static_cast<unsigned>(digits[index] - '0') : 0;
        if (__builtin_mul_overflow(magnitude, 10U, &magnitude) ||
            __builtin_add_overflow(magnitude, digit, &magnitude)) {
            return std::nullopt;
        }
    }
    const auto fractionStart = static_cast<std::size_t>(integerDigits);
    if (fractionStart < digits.size()) {
        const char first = digits[fractionStart];
        const bool restNonZero = anyNonZero(std::string_view(digits).substr(fractionStart + 1));
        const bool tie = first == '5' && !restNonZero;
        // A tie rounds up only from an odd magnitude: 12.5 gives 12 and 13.5 gives 14, while 12.51
        // is no tie and gives 13.
        const bool roundUp =
            first > '5' || (first == '5' && restNonZero) || (tie && magnitude % 2 == 1);
        if (roundUp && __builtin_add_overflow(magnitude, 1U, &magnitude)) {
            return std::nullopt;
        }
    }
    constexpr auto Largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (!number.negative) {
        return magnitude <= Largest
                   ? std::optional<std::int64_t>(static_cast<std::int64_t>(magnitude))
                   : std::nullopt;
    }
    // The negative range reaches one further, so 9223372036854775808 passes only with a minus
    // sign. It is returned as min() below because it has no positive int64 form to negate.
    if (magnitude > Largest + 1) {
        return std::nullopt;
    }
    return magnitude == Largest + 1 ? std::numeric_limits<std::int64_t>::min()
                                    : -static_cast<std::int64_t>(magnitude);
}

} // namespace

std::optional<std::int64_t> readRoundedNumber(std::string_view text) {
    const auto number = LeadingNumberReader(text).read();
    return number ? roundHalfToEven(*number) : std::optional<std::int64_t>(0);
}

bool holdsNumber(std::string_view text) {
    return LeadingNumberReader(text).read().has_value();
}

} // namespace tirno
