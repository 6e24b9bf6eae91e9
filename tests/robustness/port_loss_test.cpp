// The instrument's end of the line goes away while the panel polls: between two replies, or
// in the middle of one. The port must close, polling must stop, nothing may look live, the
// technician must be told once, the process must fall idle, and once an instrument is back
// on the line the panel must reopen it by itself, or at one click of "Begain".

#include "panel/activity_lamp.h"
#include "process_cpu.h"
#include "simulated_instrument.h"
#include "watched_panel.h"

#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tirno::robustness {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The fastest poll a technician can set: even so a lost port must leave the process idle.
constexpr int PollIntervalMs = 1;
constexpr int WaitMs = 10000;
constexpr double IdleCpuPercent = 5.0;

enum class Reopen { ByItself, Begain };

struct LossCase {
    const char* name;
    // The simulator's options that make it vanish after four answers.
    std::vector<std::string> vanishing;
    Reopen reopenWith;
};

std::ostream& operator<<(std::ostream& out, const LossCase& c) {
    return out << c.name;
}

// A path of its own for every run: QSerialPort names its lock file after the device, and
// tests running side by side must not share one.
QString linkPathIn(const QTemporaryDir& dir) {
    return dir.filePath(QStringLiteral("tirno-line-%1").arg(::getpid()));
}

class PortLoss : public ::testing::TestWithParam<LossCase> {};

TEST_P(PortLoss, PortClosesTechnicianToldOnceIdleThenReopens) {
    const LossCase& loss = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = linkPathIn(dir);

    std::vector<std::string> firstOptions{"--link", link.toStdString()};
    firstOptions.insert(firstOptions.end(), loss.vanishing.begin(), loss.vanishing.end());
    auto first = std::make_unique<SimulatedInstrument>(firstOptions);
    WatchedPanel panel(link);
    panel.setDelay(QString::number(PollIntervalMs));
    panel.begain();
    const QStringList& messages = panel.live().messages.messages;

    // The panel must go on running meanwhile: the simulator goes after answering it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return first->process().waitForExit(milliseconds{0}).has_value(); }, WaitMs))
        << "the peer did not go";
    ASSERT_EQ(first->process().waitForExit(milliseconds{0}), 0);
    // Not fatal: a port left open shows its other symptoms (a busy process, more messages)
    // in the checks below as well.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.live().comm.portOpen(); }, WaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }, WaitMs));
    EXPECT_GE(panel.inCount(), 1) << "the line worked before it went";

    // Within a second the process is idle, and stays so with nothing more to say.
    QTest::qWait(1000);
    const std::int64_t outAtLoss = panel.outCount();
    const std::size_t framesAtLoss = panel.trace().sent().size();
    const double cpuPercent = cpuShareWhileWaiting(seconds{3});
    EXPECT_LT(cpuPercent, IdleCpuPercent);
    ASSERT_EQ(messages.size(), 1) << messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("串口已断开")));
    EXPECT_TRUE(messages[0].contains(link));
    EXPECT_FALSE(panel.live().comm.portOpen());
    EXPECT_FALSE(panel.live().window.pollTimer().isActive()) << "polling stops with the port";
    EXPECT_NE(panel.c().Shape4->fill(), QColor(0, 255, 0)) << "the lamp leaves green";
    EXPECT_EQ(panel.live().window.windowTitle(), "TIRNO - " + link + " lost");
    EXPECT_EQ(panel.trace().errorsStartingWith("port lost"), 1);
    EXPECT_EQ(panel.trace().errors().size(), 1U);
    EXPECT_EQ(panel.trace().failedSends(), 0);
    EXPECT_EQ(panel.trace().sent().size(), framesAtLoss) << "nothing is sent to a lost port";
    EXPECT_EQ(panel.outCount(), outAtLoss);
    first.reset();

    // While the instrument is still away, a click says why it cannot open, once.
    panel.click(panel.c().Command2);
    EXPECT_FALSE(panel.live().comm.portOpen());
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[1].contains(link));

    const std::int64_t inBefore = panel.inCount();
    const SimulatedInstrument second({"--link", link.toStdString()});
    if (loss.reopenWith == Reopen::Begain) {
        // Clicked before the panel's own watch has looked: the stopped timer starts, so one
        // click gives continuous polling.
        panel.click(panel.c().Command2);
        ASSERT_TRUE(panel.live().comm.portOpen())
            << messages.join(QStringLiteral(" | ")).toStdString();
    }
    EXPECT_TRUE(panel.waitForInCount(inBefore + 3, 2000)) << "polling resumes";
    // The technician has not clicked OK yet: the boxes never held anything up.
    EXPECT_EQ(testing::ShownMessageBoxes::textsUp().size(), 2);
    EXPECT_TRUE(panel.live().window.pollTimer().isActive());
    EXPECT_EQ(panel.live().window.windowTitle(), QStringLiteral("TIRNO"));
    EXPECT_EQ(messages.size(), 2);
    EXPECT_FALSE(panel.firstDisagreement()) << *panel.firstDisagreement();
    EXPECT_FALSE(panel.c().Text2->text().isEmpty());
    EXPECT_NE(panel.c().Text2->text(), QStringLiteral("0")) << "the readings are the instrument's";
}

INSTANTIATE_TEST_SUITE_P(
    Vanishing, PortLoss,
    ::testing::Values(LossCase{"between_replies", {"--hangup-after", "4"}, Reopen::ByItself},
                      // The fourth answer is half a reply; the line goes in the middle of it.
                      LossCase{"inside_a_reply",
                               {"--fault", "partial", "--fault-every", "4", "--hangup-after", "4"},
                               Reopen::Begain}),
    [](const ::testing::TestParamInfo<LossCase>& info) { return std::string(info.param.name); });

TEST(PortLossDuringWrite, TechnicianToldOnceThatTheCommandMayBeIncomplete) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = linkPathIn(dir);
    auto first = std::make_unique<SimulatedInstrument>(
        std::vector<std::string>{"--link", link.toStdString()});
    WatchedPanel panel(link);
    panel.setDelay(QString::number(PollIntervalMs));
    panel.begain();
    ASSERT_TRUE(panel.waitForInCount(2, WaitMs));

    // The instrument goes while the panel is busy elsewhere, so the loss has not surfaced
    // yet when the technician clicks the correction "SAVE": the command meets it.
    ASSERT_EQ(first->process().stop(SIGTERM), 0);
    panel.click(panel.c().Command10);
    QTest::qWait(1000);

    const QStringList& messages = panel.live().messages.messages;
    ASSERT_EQ(messages.size(), 1) << messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("命令可能不完整")))
        << messages[0].toStdString();
    EXPECT_FALSE(panel.live().comm.portOpen());
    EXPECT_FALSE(panel.live().window.refreshFlags().SettingsRefreshPending)
        << "a command that did not go out arms no refresh";
    first.reset();

    // The command would have restarted polling; the panel resumes it once the device is back.
    const SimulatedInstrument second({"--link", link.toStdString()});
    const std::int64_t inBefore = panel.inCount();
    EXPECT_TRUE(panel.waitForInCount(inBefore + 2, 2000)) << "polling resumed by itself";
    EXPECT_EQ(testing::ShownMessageBoxes::textsUp().size(), 1) << "with the box still up";
    EXPECT_TRUE(panel.live().comm.portOpen());
    EXPECT_EQ(messages.size(), 1);
}

TEST(StalledPeer, SilenceThenABacklogAtOnceIsNoLoss) {
    SimulatedInstrument sim;
    WatchedPanel panel(sim.device());
    panel.setDelay(QStringLiteral("1"));
    panel.begain();
    ASSERT_TRUE(panel.waitForInCount(10, WaitMs));

    // The instrument freezes: the polls pile up unanswered on the line...
    sim.process().sendSignal(SIGSTOP);
    QTest::qWait(200);
    const std::int64_t inWhileFrozen = panel.inCount();
    const std::int64_t outWhileFrozen = panel.outCount();
    QTest::qWait(1000);
    EXPECT_EQ(panel.inCount(), inWhileFrozen);
    EXPECT_GT(panel.outCount(), outWhileFrozen) << "polling goes on into the silence";
    // ...and thawed, it answers all of them back to back, far beyond the receive buffer.
    sim.process().sendSignal(SIGCONT);
    EXPECT_TRUE(panel.waitForInCount(inWhileFrozen + 10, WaitMs)) << "polling did not recover";

    EXPECT_TRUE(panel.live().comm.portOpen()) << "a silent line is no lost port";
    EXPECT_TRUE(panel.live().messages.messages.isEmpty());
    EXPECT_EQ(panel.trace().failedSends(), 0);
    EXPECT_FALSE(panel.firstDisagreement()) << *panel.firstDisagreement();
}

} // namespace
} // namespace tirno::robustness
