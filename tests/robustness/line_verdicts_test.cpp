// The line check end to end: the real panel traced as `tirno --trace` traces it, polling
// tirno-sim as an instrument at 9600,N,8,1 first at another speed (it hears garbage and
// stays silent), then at other stop bits (it answers, but its answers arrive garbled), then
// at its own settings. The trace says each of the three once, in a LINE line, and the
// window's title follows.

#include "link/traffic/line_watch.h"
#include "simulated_instrument.h"
#include "watched_panel.h"

#include <gtest/gtest.h>

namespace tirno::robustness {
namespace {

constexpr int PollsPerLine = 8;
constexpr int WaitMs = 10000;

QStringList lineNotesIn(const QString& trace) {
    QStringList notes;
    for (const QString& line : trace.split('\n', Qt::SkipEmptyParts)) {
        const QString event = line.section(' ', 1);
        if (event.startsWith(QLatin1String("LINE "))) {
            notes << event;
        }
    }
    return notes;
}

} // namespace

TEST(LineVerdicts, SilentThenGarbledThenAnsweringAreEachSaidOnce) {
    SimulatedInstrument sim({"--line", "9600,N,8,1"});
    WatchedPanel panel(sim.device());
    LineWatch watch(*panel.live().tap);
    QObject::connect(&watch, &LineWatch::verdictChanged, &panel.live().window,
                     &PanelWindow::showLineVerdict);
    const PanelControls& c = panel.c();
    panel.setDelay(QStringLiteral("100"));
    std::int64_t polls = 0;
    // "Close/OP", the technician's change, then "Begain" twice: the first opens the port
    // and stops the poll timer, the second (after "Close/OP") starts it again.
    const auto pollAt = [&](const QString& baud, const QString& stopBits) {
        if (panel.live().panelFacility().portOpen()) {
            panel.click(c.Command3);
        }
        c.Combo2->setCurrentText(baud);
        c.Combo5->setCurrentText(stopBits);
        panel.begain();
        if (!panel.live().window.pollTimer().isActive()) {
            panel.click(c.Command3);
            panel.begain();
        }
        polls += PollsPerLine;
        return panel.waitForOutCount(polls, WaitMs);
    };

    ASSERT_TRUE(pollAt(QStringLiteral("19200"), QStringLiteral("1")));
    EXPECT_EQ(panel.live().window.windowTitle(), QStringLiteral("TIRNO - line silent"));
    ASSERT_TRUE(pollAt(QStringLiteral("9600"), QStringLiteral("2")));
    EXPECT_EQ(panel.live().window.windowTitle(), QStringLiteral("TIRNO - line garbled"));
    ASSERT_TRUE(pollAt(QStringLiteral("9600"), QStringLiteral("1")));
    EXPECT_EQ(panel.live().window.windowTitle(), QStringLiteral("TIRNO"));

    const QStringList notes = lineNotesIn(panel.traceText());
    ASSERT_EQ(notes.size(), 3) << panel.traceText().toStdString();
    EXPECT_TRUE(notes[0].startsWith(QLatin1String("LINE silent: nothing comes back")));
    EXPECT_TRUE(notes[1].startsWith(
        QLatin1String("LINE garbled: bytes come back but no valid reply: the speed or parity "
                      "may differ from the instrument's")));
    EXPECT_TRUE(notes[2].startsWith(QLatin1String("LINE answering: ")));
    EXPECT_GT(panel.inCount(), 0);
    EXPECT_FALSE(panel.firstDisagreement()) << *panel.firstDisagreement();
}

} // namespace tirno::robustness
