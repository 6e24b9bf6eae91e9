/*
 * Keeps a fixed table of field texts with the number each should read as, and lets one script byte
 * choose among them. fieldText() takes the byte modulo the table's size, so a text's position
 * decides which bytes pick it, and reordering changes what a stored script types. The table is
 * built on first use and is constant afterwards, so returned references stay valid until the
 * program exits.
 */
#include "field_texts.h"

#include <array>

namespace tirno::fuzzing {
namespace {

const std::array<FieldText, 36>& texts() {
    static const std::array<FieldText, 36> all{{
        {QStringLiteral("255"), 255},
        {QStringLiteral("1"), 1},
        {QStringLiteral("0"), 0},
        {QStringLiteral("1000"), 1000},
        {QStringLiteral("3"), 3},
        {QString(), 0, false},
        {QStringLiteral("abc"), 0, false},
        {QStringLiteral("2.5"), 2},
        {QStringLiteral("3.5"), 4},
        {QStringLiteral(" 7 "), 7},
        {QStringLiteral("12abc"), 12},
        {QStringLiteral("256"), 256},
        {QStringLiteral("-1"), -1},
        {QStringLiteral("65535"), 65535},
        {QStringLiteral("65536"), 65536},
        {QStringLiteral("1e400"), std::nullopt},
        {QStringLiteral("1234567890123456789012345678901234567890"), std::nullopt},
        {QStringLiteral("nan"), 0, false},
        {QStringLiteral("inf"), 0, false},
        {QStringLiteral("0x10"), 0},
        {QStringLiteral(u"\uFF11\uFF12"), 0, false}, // full-width "12"
        {QStringLiteral("300"), 300},
        {QStringLiteral("1.5"), 2},
        {QStringLiteral("65535.5"), 65536},
        {QStringLiteral("250"), 250},
        {QStringLiteral("10"), 10},
        {QStringLiteral("100"), 100},
        {QStringLiteral("20"), 20},
        {QStringLiteral("65534.5"), 65534},
        {QStringLiteral("+5"), 5},
        {QStringLiteral("-0.5"), 0},
        {QStringLiteral("1e2"), 100},
        {QStringLiteral("\t9"), 9},
        {QStringLiteral("7abc"), 7},
        {QStringLiteral("5000"), 5000},
        {QStringLiteral("40"), 40},
    }};
    return all;
}

} // namespace

std::optional<std::uint8_t> FieldText::asByte() const {
    // Checked before the cast, which would wrap 256 to 0 and -1 to 255. "abc" passes with its
    // number 0.
    if (!number || *number < 0 || *number > 255) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(*number);
}

std::optional<std::uint16_t> FieldText::asRegisterValue() const {
    // Judged after rounding: "65535.5" is held as 65536 and gives nothing, while "65534.5" is held
    // as 65534 and fits.
    if (!number || *number < 0 || *number > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(*number);
}

const FieldText& fieldText(std::uint8_t pick) {
    // Byte 40 picks entry 4, "3".
    return texts()[pick % texts().size()];
}

} // namespace tirno::fuzzing
