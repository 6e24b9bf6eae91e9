/*
 * Exercises the text form of a serial line's settings in three table-driven tests: what parses,
 * what is refused, and how two formats compare. Accepted text goes through parseLineFormat and
 * toText and back again, so the two functions must agree with each other. The comparison tests
 * build their formats directly and don't depend on the parser.
 */
#include "sim/line_format.h"

#include <gtest/gtest.h>

namespace tirno::sim {
namespace {

TEST(LineFormat, ReadsTheSettingsAsThePanelWritesThem) {
    struct Case {
        const char* text;
        LineFormat format;
        // Counts the start bit, the data bits, a parity bit unless parity is None, and the stop
        // bits: "1200,M,5,1" gives 1 + 5 + 1 + 1 = 8.
        int bitsPerCharacter;
    };
    for (const Case& c : {
             Case{"9600,N,8,1", {9600, Parity::None, 8, 1}, 10},
             Case{"19200,E,8,1", {19200, Parity::Even, 8, 1}, 11},
             Case{"115200,o,7,2", {115200, Parity::Odd, 7, 2}, 11},
             Case{"1200,M,5,1", {1200, Parity::Mark, 5, 1}, 8},
             Case{"4800,s,6,2", {4800, Parity::Space, 6, 2}, 10},
             Case{"38400,E,8,2", {38400, Parity::Even, 8, 2}, 12},
         }) {
        const auto format = parseLineFormat(c.text);
        ASSERT_TRUE(format) << c.text;
        EXPECT_EQ(*format, c.format) << c.text;
        EXPECT_EQ(format->bitsPerCharacter(), c.bitsPerCharacter) << c.text;
        // Lower-case parity letters parse too, as in "115200,o,7,2", so the round trip compares
        // formats and not texts.
        EXPECT_EQ(parseLineFormat(toText(*format)), format) << toText(*format);
    }
    EXPECT_EQ(toText({19200, Parity::Even, 8, 1}), "19200,E,8,1");
}

TEST(LineFormat, RefusesWhatNoPortTakes) {
    for (const char* text :
         {"", "9600", "9600,N,8", "9600,N,8,1,", "9600,N,8,1,1", ",N,8,1", "49,N,8,1",
          "4000001,N,8,1", "9600,X,8,1", "9600,NN,8,1", "9600,,8,1", "9600,N,4,1", "9600,N,9,1",
          "9600,N,8,0", "9600,N,8,3", "9600,N,8,1.5", "9600, N,8,1", "fast,N,8,1"}) {
        EXPECT_FALSE(parseLineFormat(text)) << "'" << text << "'";
    }
}

TEST(LineFormat, ComparesSpeedFirstThenTheFrame) {
    const LineFormat instrument{19200, Parity::None, 8, 1};
    struct Case {
        const char* name;
        LineFormat panel;
        FormatMatch match;
    };
    for (const Case& c : {
             // Speed outranks the frame: the third case differs in both and must still give
             // OtherSpeed.
             Case{"the same", {19200, Parity::None, 8, 1}, FormatMatch::Same},
             Case{"another speed", {9600, Parity::None, 8, 1}, FormatMatch::OtherSpeed},
             Case{"another speed and frame", {9600, Parity::Even, 8, 2}, FormatMatch::OtherSpeed},
             Case{"2 stop bits", {19200, Parity::None, 8, 2}, FormatMatch::OtherFraming},
             Case{"even parity", {19200, Parity::Even, 8, 1}, FormatMatch::OtherFraming},
             Case{"7 data bits", {19200, Parity::None, 7, 1}, FormatMatch::OtherFraming},
         }) {
        EXPECT_EQ(compareFormats(c.panel, instrument), c.match) << c.name;
    }
}

} // namespace
} // namespace tirno::sim
