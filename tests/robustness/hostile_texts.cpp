/*
 * Pairs each named input text with a hand-written integer result, so the expected values owe
 * nothing to a parser's own arithmetic.
 */
#include "hostile_texts.h"

namespace tirno::robustness {

std::vector<HostileText> hostileTexts() {
    // Both pastes have exactly this length: the second is "12" plus 9,998 letters, so its - 2 must
    // change with that prefix.
    constexpr int PasteLength = 10'000;
    // Leaving out the last field means a number was read, even a 0: "0x10" gives its leading 0 and
    // stops at the x, while "nan" has none and is marked true. Ties go to the even neighbour:
    // 65535.5 gives 65536, but 65534.5 gives 65534.
    return {
        {"empty", QString(), 0, true},
        {"blanks", QStringLiteral("   "), 0, true},
        {"minus_one", QStringLiteral("-1"), -1},
        {"just_past_16_bits", QStringLiteral("65536"), 65536},
        {"seventy_thousand", QStringLiteral("70000"), 70000},
        {"huge_exponent", QStringLiteral("1e400"), std::nullopt},
        {"tiny_exponent", QStringLiteral("1e-400"), 0},
        {"forty_digits", QStringLiteral("1234567890123456789012345678901234567890"), std::nullopt},
        {"nan", QStringLiteral("nan"), 0, true},
        {"inf", QStringLiteral("inf"), 0, true},
        {"hex_prefix", QStringLiteral("0x10"), 0},
        {"full_width_digits", QStringLiteral("１２３"), 0, true},
        {"pasted_digits", QString(PasteLength, QLatin1Char('7')), std::nullopt},
        {"pasted_number_then_letters",
         QStringLiteral("12") + QString(PasteLength - 2, QLatin1Char('x')), 12},
        {"largest_16_bits", QStringLiteral("65535"), 65535},
        {"half_above_16_bits", QStringLiteral("65535.5"), 65536},
        {"half_below_16_bits", QStringLiteral("65534.5"), 65534},
        {"half_above_a_byte", QStringLiteral("255.5"), 256},
        {"half_below_a_byte", QStringLiteral("254.5"), 254},
        {"minus_a_half", QStringLiteral("-0.5"), 0},
        {"minus_just_over_a_half", QStringLiteral("-0.6"), -1},
        {"two_and_a_half", QStringLiteral("2.5"), 2},
    };
}

} // namespace tirno::robustness
