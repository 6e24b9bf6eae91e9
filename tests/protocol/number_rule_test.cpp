/*
 * Checks the rule that turns typed text into numbers: readRoundedNumber takes the leading number
 * and rounds it, holdsNumber tells whether there was one, and toFrameByte and toRegisterValue
 * narrow the result to 8 and 16 bits. Text without a number reads as 0, while a number too large
 * for its target gives no value, so callers who must tell an empty field from a typed 0 need
 * holdsNumber.
 */
#include "protocol/frame_byte.h"
#include "protocol/number_rule.h"

#include <gtest/gtest.h>
#include <limits>

namespace tirno {
namespace {

constexpr auto Int64Max = std::numeric_limits<std::int64_t>::max();
constexpr auto Int64Min = std::numeric_limits<std::int64_t>::min();

TEST(NumberRule, ReadsTheLeadingNumberAndRoundsHalfToEven) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> expected;
    };
    // A tie goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, and 25e-1 is 2.5 again and gives
    // 2. An exponent without digits is dropped, so 1e+ reads as 1. The range is checked after
    // rounding: 9223372036854775807.5 ties up to the even ...808, one above Int64Max, and has no
    // value. A zero stays 0 however large its exponent.
    const std::vector<Case> cases = {
        {"0", 0},
        {"255", 255},
        {"1000", 1000},
        {"  7  ", 7},
        {"\t42", 42},
        {"12abc", 12},
        {"7abc", 7},
        {"abc", 0},
        {"", 0},
        {"   ", 0},
        {"-", 0},
        {".", 0},
        {"+", 0},
        {"-.", 0},
        {"2.5", 2},
        {"3.5", 4},
        {"1.5", 2},
        {"254.5", 254},
        {"99.5", 100},
        {"100.5", 100},
        {"12.5", 12},
        {"13.5", 14},
        {"2.5000000000000000001", 3}, // a double would read this as the tie 2.5
        {"2.4999999999999999999", 2},
        {"-0.4", 0},
        {"-0.5", 0},
        {"-1.5", -2},
        {"-1", -1},
        {"+8", 8},
        {".5", 0},
        {".6", 1},
        {"5.", 5},
        {"65535.5", 65536},
        {"65535.4", 65535},
        {"1e3", 1000},
        {"1E3", 1000},
        {"1.5e1", 15},
        {"25e-1", 2},
        {"1e", 1},
        {"1e+", 1},
        {"1e-", 1},
        {"2e2x", 200},
        {"1e-400", 0},
        {"1e400", std::nullopt},
        {"-1e400", std::nullopt},
        {"1234567890123456789012345678901234567890", std::nullopt},
        {"0000000000000000000000000000000000000042", 42},
        {"9223372036854775807", Int64Max},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775808", Int64Min},
        {"-9223372036854775809", std::nullopt},
        {"9223372036854775807.5", std::nullopt},
        {"18446744073709551616", std::nullopt},
        {"1e999999999999999999999", std::nullopt},
        {"0e999999999999999999999", 0},
        {"nan", 0},
        {"inf", 0},
        {"-inf", 0},
        {"0x10", 0},
        {"\xEF\xBC\x91\xEF\xBC\x92", 0}, // full-width digits "１２"
        {"1 2", 1},
        {"- 5", 0},
        {"--5", 0},
        {"1.2.3", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readRoundedNumber(c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(NumberRule, TellsATextWithoutANumberFromAZero) {
    struct Case {
        const char* text;
        bool holds;
    };
    // 1e400 holds a number although readRoundedNumber has no value for it, and 0x10 holds one
    // because its leading 0 counts. e5 has no digit ahead of the exponent and holds none.
    const Case cases[] = {
        {"", false},    {"   ", false}, {"abc", false}, {"-", false},    {".", false},
        {"nan", false}, {"e5", false},  {"0", true},    {" 7", true},    {"12abc", true},
        {".5", true},   {"-0", true},   {"0x10", true}, {"1e400", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(holdsNumber(c.text), c.holds) << '"' << c.text << '"';
    }
}

TEST(NumberRule, HugePasteIsReadWithoutOverflow) {
    EXPECT_EQ(readRoundedNumber(std::string(10000, '9')), std::nullopt);
    // Ten thousand nines behind the point are still less than 1 but far above one half, so the
    // value rounds up to 1.
    EXPECT_EQ(readRoundedNumber("0." + std::string(10000, '9')), 1);
    EXPECT_EQ(readRoundedNumber(std::string(10000, 'x')), 0);
}

// The two conversions a frame is built from: anything that does not fit gives no value.
TEST(FrameByteAndRegisterValue, FitOnlyTheirRangeAfterRounding) {
    constexpr auto none = std::nullopt;
    struct Case {
        const char* text;
        std::optional<std::uint8_t> byte;
        std::optional<std::uint16_t> value;
    };
    // Fitting is decided on the rounded value: 254.5 becomes 254 and fits a byte, 255.5 becomes
    // 256 and does not. At the lower end -0.4 rounds to 0 and passes, while -0.6 rounds to -1 and
    // gives no value in either width. 4294967296 would wrap to 0 if it were merely cast.
    const std::vector<Case> cases = {
        {"2.5", 2, 2},
        {"3.5", 4, 4},
        {"254.5", 254, 254},
        {"255", 255, 255},
        {"255.4", 255, 255},
        {"0", 0, 0},
        {"", 0, 0},
        {"abc", 0, 0},
        {"-0.4", 0, 0},
        {" 300 ", none, 300},
        {"255.5", none, 256},
        {"256", none, 256},
        {"65534.5", none, 65534},
        {"65535", none, 65535},
        {"65535.5", none, none},
        {"65536", none, none},
        {"70000", none, none},
        {"-1", none, none},
        {"-0.6", none, none},
        {"1e400", none, none},
        {"4294967296", none, none},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toFrameByte(c.text), c.byte) << '"' << c.text << '"';
        EXPECT_EQ(toRegisterValue(c.text), c.value) << '"' << c.text << '"';
    }
}

} // namespace
} // namespace tirno
