// Noise on a good line: bytes before, inside and after replies, flipped bits, replies in
// pieces, two replies at once, half a reply and then silence. The panel must show only
// replies that pass the reply test, count exactly those, and go on polling.

#include "simulated_instrument.h"
#include "watched_panel.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace tirno::robustness {
namespace {

constexpr std::size_t ReplyLength = 105;
constexpr int PollIntervalMs = 100;
constexpr int SpoiledAnswersToSee = 4;
constexpr int PhaseTimeoutMs = 20000;

// What a spoiled answer can do to the count of accepted replies.
enum class SpoiledAnswer {
    NeverPasses, // it can never pass the reply test
    MayPass,     // it may rightly pass: should the line hand over its first 105 bytes on
                 // their own, they are a whole reply
    PassesWhole, // it is a whole reply, only delivered oddly
};

struct NoiseCase {
    const char* mode;
    int faultEvery;
    SpoiledAnswer spoiled;
    // The length of a spoiled answer that stays below the receive threshold, so that the
    // clean reply behind it is lost with it; 0 when there is none.
    std::size_t shortAnswerLength;
};

std::ostream& operator<<(std::ostream& out, const NoiseCase& c) {
    return out << c.mode;
}

bool contains(const Bytes& stream, const Bytes& part) {
    return std::search(stream.begin(), stream.end(), part.begin(), part.end()) != stream.end();
}

class LineNoise : public ::testing::TestWithParam<NoiseCase> {};

TEST_P(LineNoise, OnlyRepliesThatPassAreCountedAndShown) {
    const NoiseCase& noise = GetParam();
    SimulatedInstrument sim(
        {"--fault", noise.mode, "--fault-every", std::to_string(noise.faultEvery), "--seed", "7"});
    WatchedPanel panel(sim.device());
    panel.setDelay(QString::number(PollIntervalMs));
    panel.begain();

    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.traffic().spoiledAnswers >= SpoiledAnswersToSee; },
                                PhaseTimeoutMs))
        << "the simulator spoiled " << sim.traffic().spoiledAnswers << " answers";
    // Good replies keep being taken once the line is good again.
    const std::int64_t inAfterNoise = panel.inCount();
    ASSERT_TRUE(panel.waitForInCount(inAfterNoise + 2, PhaseTimeoutMs))
        << "In stayed at " << panel.inCount();
    ASSERT_TRUE(panel.live().comm.portOpen());
    panel.click(panel.c().Command3);
    ASSERT_FALSE(panel.live().comm.portOpen());

    const SimTraffic traffic = sim.traffic();
    const PanelTrace& trace = panel.trace();
    EXPECT_FALSE(panel.firstDisagreement()) << *panel.firstDisagreement();
    EXPECT_GT(panel.eventsSeen(), 0);
    EXPECT_EQ(panel.inCount(), trace.acceptedCount());
    for (const TracedInput& input : trace.inputs()) {
        if (input.accepted) {
            EXPECT_TRUE(passesReplyTestByHand(input.bytes));
            EXPECT_TRUE(contains(traffic.sent, input.bytes)) << "accepted bytes never sent";
        }
    }
    const int lostBehind = noise.shortAnswerLength > 0
                               ? repliesLostBehindShortAnswers(trace, noise.shortAnswerLength)
                               : 0;
    switch (noise.spoiled) {
    case SpoiledAnswer::NeverPasses:
        EXPECT_LE(panel.inCount(), traffic.cleanReadAnswers() - lostBehind);
        break;
    case SpoiledAnswer::PassesWhole:
        EXPECT_GT(panel.inCount(), traffic.cleanReadAnswers());
        break;
    case SpoiledAnswer::MayPass:
        EXPECT_LE(panel.inCount(), traffic.readAnswers);
        break;
    }
    if (noise.shortAnswerLength > 0) {
        EXPECT_GT(lostBehind, 0) << "the reply behind a short answer is lost with it";
    }
    EXPECT_TRUE(panel.live().messages.messages.isEmpty())
        << "a bad line shows in the counters and the lamp, never in a message";
}

INSTANTIATE_TEST_SUITE_P(
    FaultModes, LineNoise,
    ::testing::Values(NoiseCase{"noise-before", 2, SpoiledAnswer::NeverPasses, 0},
                      NoiseCase{"noise-inside", 2, SpoiledAnswer::NeverPasses, 0},
                      NoiseCase{"noise-after", 2, SpoiledAnswer::MayPass, 0},
                      NoiseCase{"bitflip", 2, SpoiledAnswer::NeverPasses, 0},
                      NoiseCase{"split", 2, SpoiledAnswer::PassesWhole, 0},
                      NoiseCase{"double", 2, SpoiledAnswer::MayPass, 0},
                      // Every third: the reply behind half a reply is lost with it, so a
                      // whole one must come in between.
                      NoiseCase{"partial", 3, SpoiledAnswer::NeverPasses, ReplyLength / 2}),
    [](const ::testing::TestParamInfo<NoiseCase>& info) {
        std::string name = info.param.mode;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace
} // namespace tirno::robustness
