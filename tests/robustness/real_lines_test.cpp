// The lines technicians have: a 2-wire adapter that echoes every request, a slow bus on
// which a short Delay would collide with the reply in flight or pile up a backlog, and a
// half-duplex instrument that finds frames by their silences. The panel must take every
// reply on them, never poll faster than the line, and get every write of a command through.

#include "simulated_instrument.h"
#include "watched_panel.h"

#include <gtest/gtest.h>

namespace tirno::robustness {
namespace {

constexpr int WaitMs = 10000;

struct EchoCase {
    const char* name;
    EchoMode mode;
    qsizetype echoFoundLines; // the trace says once that the line was found to echo
};

std::ostream& operator<<(std::ostream& out, const EchoCase& c) {
    return out << c.name;
}

class EchoingAdapter : public ::testing::TestWithParam<EchoCase> {};

TEST_P(EchoingAdapter, EveryReplyBehindTheEchoIsTaken) {
    const EchoCase& echo = GetParam();
    SimulatedInstrument sim({"--echo"});
    WatchedPanel panel(sim.device());
    panel.live().window.session().setEchoMode(echo.mode);
    panel.setDelay(QStringLiteral("100"));
    panel.begain();

    ASSERT_TRUE(panel.waitForInCount(10, WaitMs)) << "In stayed at " << panel.inCount();
    EXPECT_FALSE(panel.firstDisagreement()) << *panel.firstDisagreement();
    for (const TracedInput& input : panel.trace().inputs()) {
        EXPECT_TRUE(input.accepted) << input.verdict;
    }
    EXPECT_GE(panel.traceLinesWith(QStringLiteral(" ECHO FF 03 00 14 00 32 91 C5")), 10);
    EXPECT_EQ(panel.traceLinesWith(QStringLiteral(" ECHO FOUND ")), echo.echoFoundLines);
    EXPECT_TRUE(panel.live().messages.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Modes, EchoingAdapter,
                         ::testing::Values(EchoCase{"auto", EchoMode::Auto, 1},
                                           EchoCase{"on", EchoMode::On, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// With echo handling off the echo spoils every input: the reason the option exists.
TEST(EchoingAdapter, WithEchoOffNoReplyPasses) {
    SimulatedInstrument sim({"--echo"});
    WatchedPanel panel(sim.device());
    panel.live().window.session().setEchoMode(EchoMode::Off);
    panel.setDelay(QStringLiteral("100"));
    panel.begain();
    ASSERT_TRUE(panel.waitForOutCount(8, WaitMs));
    EXPECT_EQ(panel.inCount(), 0);
    EXPECT_GE(panel.trace().inputs().size(), 5U);
}

// On a clean line auto finds nothing: no frame is taken for an echo, none is lost.
TEST(EchoingAdapter, AutoChangesNothingOnALineWithoutEcho) {
    SimulatedInstrument sim;
    WatchedPanel panel(sim.device());
    panel.setDelay(QStringLiteral("20"));
    panel.begain();
    ASSERT_TRUE(panel.waitForInCount(20, WaitMs));
    EXPECT_EQ(panel.traceLinesWith(QStringLiteral(" ECHO")), 0);
    for (const TracedInput& input : panel.trace().inputs()) {
        EXPECT_TRUE(input.accepted) << input.verdict;
    }
}

// At 9600 baud one poll and its reply take about 118 ms on the line. On a 2-wire bus a poll
// sent sooner collides with the reply in flight and garbles it.
TEST(SlowBus, ADelayShorterThanTheLineNeverCollides) {
    SimulatedInstrument sim({"--baud", "9600", "--duplex", "garble"});
    WatchedPanel panel(sim.device());
    panel.setDelay(QStringLiteral("50"));
    panel.begain();
    ASSERT_TRUE(panel.waitForInCount(15, WaitMs)) << "In stayed at " << panel.inCount();
    // One poll may be in flight. Without the gate Out runs at twice In and more.
    EXPECT_GE(panel.inCount(), panel.outCount() - 1) << "Out " << panel.outCount();
    EXPECT_EQ(sim.traffic().spoiledAnswers, 0);
    EXPECT_GE(panel.traceLinesWith(QStringLiteral(" DELAYED poll held ")), 1);
    EXPECT_FALSE(panel.firstDisagreement()) << *panel.firstDisagreement();
}

// An instrument that takes 150 ms to turn round, on a 2-wire bus at Delay 100: once it has
// answered, the panel waits for it, so no reply is spoilt and nearly every poll is answered
// (about one exchange in 270 ms).
TEST(SlowBus, ASlowInstrumentIsWaitedFor) {
    SimulatedInstrument sim({"--baud", "9600", "--turnaround", "150", "--duplex", "garble"});
    WatchedPanel panel(sim.device());
    panel.setDelay(QStringLiteral("100"));
    panel.begain();
    ASSERT_TRUE(panel.waitForInCount(15, WaitMs)) << "In stayed at " << panel.inCount();
    EXPECT_GE(panel.inCount() * 10, panel.outCount() * 9) << "Out " << panel.outCount();
    EXPECT_EQ(sim.traffic().spoiledAnswers, 0);
    EXPECT_GE(panel.traceLinesWith(QStringLiteral(" TURNAROUND the instrument answers ")), 1);
    EXPECT_FALSE(panel.firstDisagreement()) << *panel.firstDisagreement();
}

// An instrument that queues what it hears answers every poll in turn: polled faster than
// the line, its answers fall ever further behind, and the window shows old values as live.
// Held to the line's pace there is no backlog: once polling stops, the replies stop.
TEST(SlowBus, NoBacklogBuildsOnAQueuingInstrument) {
    SimulatedInstrument sim({"--baud", "9600"});
    WatchedPanel panel(sim.device());
    panel.setDelay(QStringLiteral("50"));
    panel.begain();
    ASSERT_TRUE(panel.waitForInCount(20, WaitMs));
    panel.live().window.pollTimer().stop();
    QTest::qWait(300); // the reply to the last poll
    const std::size_t inputsAfterStop = panel.trace().inputs().size();
    QTest::qWait(1000);
    EXPECT_EQ(panel.trace().inputs().size(), inputsAfterStop) << "replies kept coming";
}

// A half-duplex instrument that finds where a frame ends by 3.5 characters of silence: the
// five writes of settings "SAVE" sent back to back would be one bad frame to it.
TEST(HalfDuplexInstrument, EveryWriteOfASettingsSaveIsApplied) {
    SimulatedInstrument sim({"--baud", "9600", "--duplex", "half", "--frame-by-silence"});
    WatchedPanel panel(sim.device());
    panel.setDelay(QStringLiteral("300"));
    panel.begain();
    ASSERT_TRUE(panel.waitForInCount(1, WaitMs));
    testing::LivePanel& live = panel.live();
    live.type(live.c.Text7, QStringLiteral("1000"));
    live.type(live.c.Text8, QStringLiteral("12"));
    live.type(live.c.Text5, QStringLiteral("4"));
    live.type(live.c.Text6, QStringLiteral("1"));
    ASSERT_TRUE(live.clickAfterNextReply(live.c.Command7));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !live.window.refreshFlags().SettingsRefreshPending; },
                                WaitMs));
    EXPECT_EQ(live.texts({"Text7", "Text8", "Text5", "Text6"}),
              QStringList({"1000", "12", "4", "1"}));
}

// A USB adapter hands each reply over in pieces at its latency timer. Whatever their size,
// after each of the six write commands only the reply right behind the write's answer is
// lost: polling keeps up from the next poll on, and no request ever meets an answer still
// on the 2-wire line (the simulator garbles what collides, which the CRC catches).
struct PiecesCase {
    const char* name;
    std::string pieces;
};

std::ostream& operator<<(std::ostream& out, const PiecesCase& c) {
    return out << c.name;
}

class RepliesInPieces : public ::testing::TestWithParam<PiecesCase> {};

TEST_P(RepliesInPieces, InKeepsUpWithOutAfterEveryWriteCommand) {
    SimulatedInstrument sim(
        {"--baud", "9600", "--duplex", "garble", "--pieces", GetParam().pieces});
    WatchedPanel panel(sim.device());
    panel.setDelay(QStringLiteral("300"));
    panel.begain();
    ASSERT_TRUE(panel.waitForInCount(2, WaitMs)) << "In stayed at " << panel.inCount();
    testing::LivePanel& live = panel.live();
    live.c.rangeBoxes[1]->setChecked(true);
    for (QAbstractButton* command : {live.c.Command8, live.c.Command4, live.c.Command7,
                                     live.c.Command9, live.c.Command10, live.c.Command11}) {
        SCOPED_TRACE(command->text().toStdString());
        ASSERT_TRUE(live.clickAfterNextReply(command));
        const std::int64_t outBefore = panel.outCount();
        const std::int64_t inBefore = panel.inCount();
        ASSERT_TRUE(panel.waitForOutCount(outBefore + 6, WaitMs));
        QTest::qWait(400); // the last poll's reply
        // The reply behind the write's answer, and one reply perhaps still arriving.
        EXPECT_GE(panel.inCount() - inBefore, panel.outCount() - outBefore - 2)
            << "Out " << panel.outCount() - outBefore << ", In " << panel.inCount() - inBefore;
    }
    EXPECT_EQ(sim.traffic().spoiledAnswers, 0) << "a request went out over an answer";
    EXPECT_FALSE(panel.firstDisagreement()) << *panel.firstDisagreement();
    EXPECT_TRUE(live.messages.messages.isEmpty())
        << live.messages.messages.join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(UsbAdapters, RepliesInPieces,
                         ::testing::Values(PiecesCase{"pieces_of_8", "8"},
                                           PiecesCase{"pieces_of_13", "13"},
                                           PiecesCase{"pieces_of_14", "14"},
                                           PiecesCase{"pieces_of_64", "64"}),
                         [](const auto& info) { return std::string(info.param.name); });

// An instrument that trickles its reply in slower than the line (a byte every 2 ms, over
// 200 ms a reply) polled at Delay 100: every poll waits for the reply before it.
TEST(SlowBus, ATricklingReplyHoldsThePollsBack) {
    SimulatedInstrument sim({"--baud", "9600", "--duplex", "garble", "--pieces", "1:2"});
    WatchedPanel panel(sim.device());
    panel.setDelay(QStringLiteral("100"));
    panel.begain();
    ASSERT_TRUE(panel.waitForInCount(10, WaitMs)) << "In stayed at " << panel.inCount();
    EXPECT_GE(panel.inCount(), panel.outCount() - 1) << "Out " << panel.outCount();
    EXPECT_EQ(sim.traffic().spoiledAnswers, 0);
    for (const TracedInput& input : panel.trace().inputs()) {
        EXPECT_TRUE(input.accepted) << input.verdict;
    }
}

} // namespace
} // namespace tirno::robustness
