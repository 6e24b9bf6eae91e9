// A flood: random bytes at the line's full rate for seconds instead of a reply, and at one
// point more bytes at once than the 1024-byte receive buffer holds. Nothing may grow beyond
// the buffer, nothing may pass as a reply, and polling must recover once the flood is over.

#include "session/link_settings.h"
#include "simulated_instrument.h"
#include "watched_panel.h"

#include <gtest/gtest.h>
#include <thread>

namespace tirno::robustness {
namespace {

constexpr int PollIntervalMs = 100;
constexpr int FloodMs = 2000;
// More answers than the polls made during one flood, so the next flood comes only after
// some clean replies: the answers owed meanwhile go out behind the flood.
constexpr int FaultEvery = 30;
constexpr int WaitMs = 20000;
// Without line timing tirno-sim floods 64 bytes a millisecond; the event loop held up this
// long leaves far more than a receive buffer's worth waiting at once.
constexpr auto HeldUp = std::chrono::milliseconds{300};

TEST(Flood, BufferHoldsItsSizeNothingPassesPollingRecovers) {
    SimulatedInstrument sim({"--fault", "flood", "--fault-every", std::to_string(FaultEvery),
                             "--flood-ms", std::to_string(FloodMs), "--seed", "5"});
    WatchedPanel panel(sim.device());
    panel.setDelay(QString::number(PollIntervalMs));
    panel.begain();

    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.traffic().spoiledAnswers >= 1; }, WaitMs))
        << "no flood came";
    const std::int64_t inAtFlood = panel.inCount();
    std::this_thread::sleep_for(HeldUp);
    ASSERT_TRUE(panel.waitForInCount(inAtFlood + 2, WaitMs)) << "polling did not recover";
    ASSERT_TRUE(panel.live().comm.portOpen());
    panel.click(panel.c().Command3);

    const SimTraffic traffic = sim.traffic();
    const PanelTrace& trace = panel.trace();
    const std::size_t floodBytesAtLeast = 64U * FloodMs / 2;
    EXPECT_GT(traffic.sent.size(), floodBytesAtLeast) << "the flood was thinner than meant";
    EXPECT_GT(trace.errorsStartingWith("receive buffer overflow"), 0)
        << "what arrived beyond the buffer's 1024 bytes was dropped";
    for (const TracedInput& input : trace.inputs()) {
        EXPECT_LE(input.bytes.size(), static_cast<std::size_t>(InputLenBytes));
    }
    EXPECT_FALSE(panel.firstDisagreement()) << *panel.firstDisagreement();
    EXPECT_EQ(panel.inCount(), trace.acceptedCount());
    EXPECT_LE(panel.inCount(), traffic.cleanReadAnswers());
    EXPECT_GT(panel.eventsSeen(), 100) << "the flood raised receive events all along";
    EXPECT_TRUE(panel.live().messages.messages.isEmpty());
}

} // namespace
} // namespace tirno::robustness
