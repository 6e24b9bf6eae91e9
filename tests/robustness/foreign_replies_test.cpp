// Answers other than the poll reply on the line: exception replies (function 0x83), replies
// from another address, the instrument's 8-byte echo of a write, and a 5-byte exception
// ahead of a reply. Only what passes the reply test counts; the address is not examined.

#include "fixtures/hex.h"
#include "simulated_instrument.h"
#include "watched_panel.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace tirno::robustness {
namespace {

// 3 header bytes, 50 registers of 2 bytes and a 2-byte CRC.
constexpr std::size_t ReplyLength = 105;
// Address, function, exception code and a 2-byte CRC.
constexpr std::size_t ExceptionLength = 5;
constexpr int PollIntervalMs = 100;
constexpr int SpoiledAnswersToSee = 4;
constexpr int WaitMs = 20000;

// "CLEAR" to the instrument at 255, and the instrument's answer: the same 8 bytes.
const Bytes ClearAt255 = fromHex("FF 06 00 0A 00 0B FD D1");

int inputsWhere(const PanelTrace& trace, const std::function<bool(const TracedInput&)>& test) {
    int matching = 0;
    for (const TracedInput& input : trace.inputs()) {
        matching += test(input) ? 1 : 0;
    }
    return matching;
}

bool startsWith(const Bytes& bytes, const Bytes& head) {
    // The size is compared first; std::equal would otherwise read past the end of an input shorter
    // than the head.
    return bytes.size() >= head.size() && std::equal(head.begin(), head.end(), bytes.begin());
}

// One kind of foreign answer: the simulator's fault mode, how often it strikes, and the checks
// that hold for that mode alone. The test body runs the checks common to all modes and then calls
// check with the final trace, traffic and In count.
struct ForeignCase {
    const char* mode;
    int faultEvery;
    std::function<void(const PanelTrace&, const SimTraffic&, std::int64_t inCount)> check;
};

// Lets GoogleTest print the mode when a case fails, in place of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const ForeignCase& c) {
    return out << c.mode;
}

class ForeignReplies : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(ForeignReplies, OnlyPollRepliesCountWhateverTheirAddress) {
    const ForeignCase& foreign = GetParam();
    SimulatedInstrument sim({"--fault", foreign.mode, "--fault-every",
                             std::to_string(foreign.faultEvery), "--seed", "11"});
    WatchedPanel panel(sim.device());
    panel.setDelay(QString::number(PollIntervalMs));
    panel.begain();

    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.traffic().spoiledAnswers >= SpoiledAnswersToSee; },
                                WaitMs));
    // The target is taken from the count at this moment, so two further replies must be accepted
    // after the foreign answers already seen.
    ASSERT_TRUE(panel.waitForInCount(panel.inCount() + 2, WaitMs)) << "polling did not go on";
    panel.click(panel.c().Command3);

    const PanelTrace& trace = panel.trace();
    // The message is built only when the check fails, so the result is dereferenced only when it
    // holds a disagreement.
    EXPECT_FALSE(panel.firstDisagreement()) << *panel.firstDisagreement();
    EXPECT_EQ(panel.inCount(), trace.acceptedCount());
    // passesReplyTestByHand judges the same bytes a second time, so an input the panel accepted
    // wrongly is found even if the panel's own trace is consistent.
    EXPECT_EQ(inputsWhere(trace,
                          [](const TracedInput& input) {
                              return input.accepted && !passesReplyTestByHand(input.bytes);
                          }),
              0);
    foreign.check(trace, sim.traffic(), panel.inCount());
    EXPECT_TRUE(panel.live().messages.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ForeignReplies,
    ::testing::Values(
        // Every third: an exception stays below the threshold and the reply behind it is lost
        // with it, so a whole reply must come in between.
        ForeignCase{"exception", 3,
                    [](const PanelTrace& trace, const SimTraffic& traffic, std::int64_t in) {
                        EXPECT_GT(inputsWhere(trace,
                                              [](const TracedInput& input) {
                                                  return input.verdict ==
                                                         "rejected: function code 83";
                                              }),
                                  0);
                        const int lostBehind =
                            repliesLostBehindShortAnswers(trace, ExceptionLength);
                        EXPECT_GT(lostBehind, 0);
                        // A clean reply swallowed behind an exception was sent but cannot count.
                        // With 12 clean answers and 3 of them lost that way, In may be 9 at most.
                        EXPECT_LE(in, traffic.cleanReadAnswers() - lostBehind);
                    }},
        ForeignCase{"other-address", 2,
                    [](const PanelTrace& trace, const SimTraffic&, std::int64_t) {
                        // 0xFE is the address byte of the foreign replies. With four such answers
                        // sent, three have to be seen as accepted inputs, which leaves room for
                        // one that is not.
                        EXPECT_GE(inputsWhere(trace,
                                              [](const TracedInput& input) {
                                                  return input.accepted && input.bytes[0] == 0xFE;
                                              }),
                                  SpoiledAnswersToSee - 1)
                            << "replies from another address are accepted";
                    }},
        ForeignCase{"echo-ahead", 2,
                    [](const PanelTrace& trace, const SimTraffic& traffic, std::int64_t in) {
                        // The exception and the reply behind it arrive as one input of 5 + 105 =
                        // 110 bytes. Its second byte is the exception's 0x83, so the good reply is
                        // rejected along with it.
                        EXPECT_GT(inputsWhere(trace,
                                              [](const TracedInput& input) {
                                                  return !input.accepted &&
                                                         input.bytes.size() ==
                                                             ExceptionLength + ReplyLength &&
                                                         input.bytes[1] == 0x83;
                                              }),
                                  0);
                        // An upper bound only, since replies behind an exception are sent but not
                        // counted.
                        EXPECT_LE(in, traffic.cleanReadAnswers());
                    }}),
    [](const ::testing::TestParamInfo<ForeignCase>& info) {
        std::string name = info.param.mode;
        // GoogleTest allows only letters, digits and underscores in a parameter name, so
        // other-address becomes other_address.
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST(WriteEcho, ReplyBehindTheEchoIsLostThenPollingGoesOn) {
    SimulatedInstrument sim;
    WatchedPanel panel(sim.device());
    panel.setDelay(QString::number(PollIntervalMs));
    panel.begain();
    // Polling has to be running before the write, so that a reply can follow the echo on the line.
    ASSERT_TRUE(panel.waitForInCount(2, WaitMs));

    panel.click(panel.c().Command8);
    // qWaitFor keeps the event loop running, so inputs go on arriving while the trace is searched
    // again and again.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return inputsWhere(panel.trace(), [](const TracedInput& input) {
                       return startsWith(input.bytes, ClearAt255);
                   }) > 0;
        },
        WaitMs))
        << "no input began with the echo of CLEAR";
    // Counted after the echo was seen, so the two replies awaited next prove that polling survived
    // it.
    const std::int64_t inAfterEcho = panel.inCount();
    ASSERT_TRUE(panel.waitForInCount(inAfterEcho + 2, WaitMs));
    panel.click(panel.c().Command3);

    const auto writes = sim.traffic().requestsWithFunction(0x06);
    // The click must put exactly one write on the line. ASSERT also keeps writes[0] from being
    // read when there is none.
    ASSERT_EQ(writes.size(), 1U);
    EXPECT_EQ(writes[0], ClearAt255);
    const PanelTrace& trace = panel.trace();
    for (const TracedInput& input : trace.inputs()) {
        // The input is 8 + 105 = 113 bytes long and is judged by its second byte, 06, so the reply
        // inside it is lost. The wait above has already shown that at least one such input exists,
        // so this branch is reached.
        if (startsWith(input.bytes, ClearAt255)) {
            EXPECT_FALSE(input.accepted);
            EXPECT_EQ(input.verdict, "rejected: function code 06");
            EXPECT_EQ(input.bytes.size(), ClearAt255.size() + ReplyLength)
                << "the echo and the reply behind it make one input";
        }
    }
    EXPECT_FALSE(panel.firstDisagreement()) << *panel.firstDisagreement();
    EXPECT_TRUE(panel.live().messages.messages.isEmpty());
}

} // namespace
} // namespace tirno::robustness
