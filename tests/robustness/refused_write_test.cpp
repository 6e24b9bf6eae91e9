// The instrument refuses a write with an exception reply: the settings "SAVE" with an ADD it
// does not take (the simulator accepts addresses 1 to 247). The technician is told once,
// when the command has ended, which field was refused and why; the trace and the monitor's
// observers see the exception among the bytes the panel discarded; and every frame of the
// command still went out, Store last.

#include "simulated_instrument.h"
#include "watched_panel.h"

#include <gtest/gtest.h>

namespace tirno::robustness {
namespace {

constexpr int WaitMs = 10000;

TEST(RefusedWrite, IsToldOnceAndSeenInTheTrace) {
    SimulatedInstrument sim({"--baud", "9600"});
    WatchedPanel panel(sim.device());
    panel.setDelay(QStringLiteral("300"));
    panel.begain();
    ASSERT_TRUE(panel.waitForInCount(1, WaitMs));
    testing::LivePanel& live = panel.live();
    live.type(live.c.Text6, QStringLiteral("250"));
    ASSERT_TRUE(live.clickAfterNextReply(live.c.Command7));
    const QStringList& messages = live.messages.messages;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }, WaitMs));
    ASSERT_TRUE(panel.waitForInCount(panel.inCount() + 2, WaitMs)) << "polling goes on";

    ASSERT_EQ(messages.size(), 1) << messages.join(" | ").toStdString();
    for (const char* part : {"settings SAVE", "ADD (register 8 <- 250)", "exception 03",
                             "illegal data value", "accepted all 4"}) {
        EXPECT_TRUE(messages[0].contains(QLatin1String(part))) << messages[0].toStdString();
    }
    EXPECT_EQ(testing::ShownMessageBoxes::textsUp(), messages) << "the box is up";
    EXPECT_EQ(panel.traceLinesWith(QStringLiteral(" REFUSED ")), 1);
    EXPECT_EQ(panel.traceLinesWith(QStringLiteral(" discarded: exception 03 (illegal data value)")),
              1);
    // The values before the refused one were answered with their echo and discarded as such.
    EXPECT_GE(panel.traceLinesWith(QStringLiteral(" discarded: answer to the write of 5 <- ")), 1);
    EXPECT_EQ(panel.traceLinesWith(QStringLiteral(" TX FF 06 00 0A 00 42 3C 27")), 1)
        << "Store still went out";
    EXPECT_FALSE(panel.firstDisagreement()) << *panel.firstDisagreement();
}

} // namespace
} // namespace tirno::robustness
