// The Modbus TCP translation against pymodbus 3.0: each pair of byte sequences below is what
// pymodbus's socket framer and its RTU framer build for the same message (request or answer,
// with the unit id and transaction id given), so that a request goes to a gateway as
// pymodbus would send it and an answer comes back as the RTU frame an instrument would put
// on the line.

#include "fixtures/hex.h"
#include "protocol/mbap_frame.h"

#include <gtest/gtest.h>

namespace tirno {
namespace {

struct Pair {
    const char* name;
    std::uint16_t transaction;
    const char* rtu;
    const char* mbap;
};

const Pair Requests[] = {
    {"poll at address 17, transaction 1", 0x0001, "11 03 00 14 00 32 86 8B",
     "00 01 00 00 00 06 11 03 00 14 00 32"},
    {"poll at address 255, transaction 0x1234", 0x1234, "FF 03 00 14 00 32 91 C5",
     "12 34 00 00 00 06 FF 03 00 14 00 32"},
    {"CLEAR at 255, transaction 7", 0x0007, "FF 06 00 0A 00 0B FD D1",
     "00 07 00 00 00 06 FF 06 00 0A 00 0B"},
};

const Pair Answers[] = {
    {"poll reply from unit 17", 0x0001,
     "11 03 64 00 00 30 39 00 00 00 00 00 00 00 00 00 00 00 00 00 03 00 11 00 "
     "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
     "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
     "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
     "00 00 00 00 00 00 00 BD 86",
     "00 01 00 00 00 67 11 03 64 00 00 30 39 00 00 00 00 00 00 00 00 00 00 00 "
     "00 00 03 00 11 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
     "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
     "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
     "00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"the answer to CLEAR from unit 255", 0x0007, "FF 06 00 0A 00 0B FD D1",
     "00 07 00 00 00 06 FF 06 00 0A 00 0B"},
    {"exception 02 to a write from unit 17", 0x0009, "11 86 02 C2 64",
     "00 09 00 00 00 03 11 86 02"},
};

TEST(MbapFrame, RequestsGoAsPymodbusSendsThem) {
    for (const Pair& pair : Requests) {
        SCOPED_TRACE(pair.name);
        EXPECT_EQ(mbapFromRtu(fromHex(pair.rtu), pair.transaction), fromHex(pair.mbap));
    }
}

TEST(MbapFrame, AnswersComeBackAsTheRtuFrameWithItsCrc) {
    for (const Pair& pair : Answers) {
        SCOPED_TRACE(pair.name);
        const auto unit = fromHex(pair.mbap);
        ASSERT_EQ(mbapUnitLength(unit), unit.size());
        EXPECT_EQ(readMbapHeader(unit)->transaction, pair.transaction);
        EXPECT_EQ(rtuFromMbap(unit), fromHex(pair.rtu));
    }
}

TEST(MbapFrame, AUnitIsFramedByItsLengthFieldOnceTheHeaderIsThere) {
    const auto reply = fromHex(Answers[0].mbap);
    EXPECT_EQ(reply.size(), 109u); // 7 header bytes, function, count, 100 data bytes
    for (const std::size_t have : {0u, 1u, 6u}) {
        SCOPED_TRACE(have);
        EXPECT_EQ(mbapUnitLength(std::span(reply).first(have)), std::nullopt);
        EXPECT_EQ(mbapHeaderProblem(std::span(reply).first(have)), "");
    }
    // A header alone already tells the whole length, as does a unit followed by the next.
    EXPECT_EQ(mbapUnitLength(std::span(reply).first(7)), 109u);
    auto two = reply;
    two.insert(two.end(), reply.begin(), reply.end());
    EXPECT_EQ(mbapUnitLength(two), 109u);
}

TEST(MbapFrame, HeadersThatCannotStartAUnitAreNamed) {
    struct Case {
        const char* name;
        const char* header;
        const char* problem;
    };
    const Case cases[] = {
        {"protocol id 1", "00 01 00 01 00 06 11", "protocol id 1 is not Modbus (0)"},
        {"length 0", "00 01 00 00 00 00 11", "length 0 is outside 2 to 254"},
        {"length 1: a unit id without a function", "00 01 00 00 00 01 11",
         "length 1 is outside 2 to 254"},
        {"length 255", "00 01 00 00 00 FF 11", "length 255 is outside 2 to 254"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mbapHeaderProblem(fromHex(c.header)), c.problem);
        EXPECT_EQ(mbapUnitLength(fromHex(c.header)), std::nullopt);
    }
    EXPECT_EQ(mbapHeaderProblem(fromHex("00 01 00 00 00 02 11")), "");
}

TEST(MbapFrame, AFrameTooShortForAnAddressFunctionAndCrcIsNoRequest) {
    EXPECT_EQ(mbapFromRtu(fromHex("11 03 86"), 1), std::nullopt);
    EXPECT_EQ(mbapFromRtu(fromHex("11 03 86 8B"), 1), fromHex("00 01 00 00 00 02 11 03"));
}

} // namespace
} // namespace tirno
