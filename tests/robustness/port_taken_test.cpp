// Another Modbus master opens the panel's port while the panel polls, as a technician's
// mbpoll run with sudo does: the two programs race for every byte that arrives, and the
// panel's read finds nothing where the driver said bytes were. The panel must close the
// port and say so once, naming what happened and what to do, since the device never went
// away; it must not reopen the port by itself while the other program is on the line; and
// once that program has ended, one click of "Begain" polls again.

#include "simulated_instrument.h"
#include "watched_panel.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tirno::robustness {
namespace {

// Fast polls and a reply at the line's pace give the two readers many bytes to race for.
constexpr int PollIntervalMs = 20;
constexpr int WaitMs = 10000;
// Which reader a byte goes to is the scheduler's choice: the panel's read may find nothing
// at the first reply the other master races it for, or only after a few hundred.
constexpr int RaceLostWithinMs = 60000;
// Several times the port watch's look at the device, and more than its retry time.
constexpr int NoReopenMs = 6000;

TEST(PortTaken, TheTechnicianIsToldWhatToDoAndBegainResumes) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only a program run as root gets past the panel's exclusive hold";
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("tirno-line-%1").arg(::getpid()));
    // At the line's own pace, as a real instrument sends: a reply arrives over 110 ms in
    // many pieces, each of which both readers race for.
    const SimulatedInstrument sim({"--link", link.toStdString(), "--baud", "9600"});
    WatchedPanel panel(link);
    panel.setDelay(QString::number(PollIntervalMs));
    panel.begain();
    ASSERT_TRUE(panel.waitForInCount(2, WaitMs));
    const QStringList& messages = panel.live().messages.messages;

    QProcess other;
    other.start(QStringLiteral(TIRNO_SECOND_MASTER_PROGRAM), {link});
    ASSERT_TRUE(other.waitForReadyRead(WaitMs)) << other.readAllStandardError().toStdString();
    ASSERT_EQ(other.readAllStandardOutput(), QByteArray("polling\n"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.live().comm.portOpen(); }, RaceLostWithinMs))
        << "the panel went on polling beside the other master:\n"
        << panel.traceText().right(1500).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }, WaitMs));
    ASSERT_EQ(messages.size(), 1) << messages.join(QStringLiteral(" | ")).toStdString();
    for (const char* words : {"串口已断开", "another program is reading from the port",
                              "Close the other program", "click \"Begain\""}) {
        EXPECT_TRUE(messages[0].contains(QString::fromUtf8(words))) << messages[0].toStdString();
    }
    EXPECT_FALSE(messages[0].contains(QStringLiteral("when the device is back")))
        << messages[0].toStdString();
    EXPECT_EQ(panel.live().window.windowTitle(), "TIRNO - " + link + " lost");
    EXPECT_EQ(panel.trace().errorsStartingWith("port lost"), 1);
    EXPECT_FALSE(panel.live().window.pollTimer().isActive()) << "polling stops with the port";

    // While the other master is on the line the panel keeps off it.
    const std::size_t framesAtLoss = panel.trace().sent().size();
    QTest::qWait(NoReopenMs);
    EXPECT_FALSE(panel.live().comm.portOpen()) << "reopened beside the other master";
    EXPECT_EQ(panel.trace().sent().size(), framesAtLoss);
    EXPECT_EQ(messages.size(), 1);

    other.closeWriteChannel();
    ASSERT_TRUE(other.waitForFinished(WaitMs));
    const std::int64_t inBefore = panel.inCount();
    panel.click(panel.c().Command2);
    ASSERT_TRUE(panel.live().comm.portOpen()) << messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(panel.waitForInCount(inBefore + 3, WaitMs)) << "polling resumes";
    EXPECT_TRUE(panel.live().window.pollTimer().isActive());
    EXPECT_EQ(messages.size(), 1);
    EXPECT_FALSE(panel.firstDisagreement()) << *panel.firstDisagreement();
}

} // namespace
} // namespace tirno::robustness
