// The find window with the real panel, wired as tirno wires them, over a pseudo-terminal to
// tirno-sim as an instrument at 19200,N,8,1 and address 7 that does not answer 255: Ctrl+F
// opens it, it finds the instrument, "Use in panel" fills the panel's fields, and "Begain"
// then polls the instrument. Polling stops while it searches and resumes after.

#include "app/panel_search_host.h"
#include "link/line/qt_comm_facility.h"
#include "link/traffic/line_watch.h"
#include "link/traffic/traffic_tap.h"
#include "robustness/simulated_instrument.h"
#include "support/recording_message_sink.h"
#include "tools/tool_windows.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>
#include <gtest/gtest.h>

namespace tirno::testing {
namespace {

constexpr int SearchMs = 120000;
constexpr int PollMs = 10000;

struct PanelWithFinder {
    robustness::SimulatedInstrument sim{
        {"--line", "19200,N,8,1", "--address", "7", "--ignore-255"}};
    PortDirectory ports;
    QtCommFacility serialPort;
    TrafficTap tap{serialPort};
    LineWatch line{tap};
    RecordingMessageSink messages;
    SystemClock clock;
    std::optional<PanelWindow> window;
    std::optional<PanelSearchHost> host;
    std::optional<ToolWindows> tools;

    PanelWithFinder() {
        ports.map(1, sim.device());
        window.emplace(tap, messages, clock, ports);
        window->session().setTrafficObserver(&tap);
        host.emplace(*window, tap, EchoMode::Auto);
        tools.emplace(tap, &line, &*host);
        tools->addShortcutsTo(*window);
        window->show();
        type(c().Text30, QStringLiteral("100"));
    }

    const PanelControls& c() const { return window->controls(); }
    void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    void type(QLineEdit* field, const QString& text) {
        field->clear();
        QTest::keyClicks(field, text);
    }

    // Ctrl+F on the panel, typing in a field as a technician would be.
    FindInstrumentWindow* openFinder() {
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(&*window)) {
            return nullptr;
        }
        c().Text17->setFocus();
        QTest::keyClick(c().Text17, Qt::Key_F, Qt::ControlModifier);
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* finder = qobject_cast<FindInstrumentWindow*>(widget);
                finder && finder->isVisible()) {
                return finder;
            }
        }
        return nullptr;
    }

    std::int64_t inCount() const { return window->counters().InCount; }
    std::int64_t outCount() const { return window->counters().OutCount; }
};

template <typename Widget> Widget* part(QWidget& window, const char* name) {
    return window.findChild<Widget*>(QString::fromLatin1(name));
}

} // namespace

TEST(FindWindow, FillsTheFieldsWithTheInstrumentFoundAndBegainPollsIt) {
    PanelWithFinder p;
    FindInstrumentWindow* finder = p.openFinder();
    ASSERT_TRUE(finder);
    EXPECT_TRUE(part<QLabel>(*finder, "findTarget")
                    ->text()
                    .startsWith(QStringLiteral("Port COM1 (") + p.sim.device()));

    p.click(part<QPushButton>(*finder, "findStart"));
    EXPECT_TRUE(finder->search().running());
    EXPECT_TRUE(part<QPushButton>(*finder, "findCancel")->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finder->search().running(); }, SearchMs));

    auto* found = part<QListWidget>(*finder, "findFound");
    ASSERT_EQ(found->count(), 1);
    EXPECT_EQ(found->item(0)->text(), QStringLiteral("19200,N,8,1 address 7"));
    auto* progress = part<QProgressBar>(*finder, "findProgress");
    EXPECT_EQ(progress->value(), progress->maximum());
    const QString log = part<QPlainTextEdit>(*finder, "findLog")->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral("FOUND COM1 19200,N,8,1 address 7")))
        << log.toStdString();
    EXPECT_FALSE(p.tap.portOpen()) << "the port was closed before the search";

    // Return in the list uses the chosen instrument, as "Use in panel" does; no new search.
    found->setFocus();
    QTest::keyClick(found, Qt::Key_Return);
    EXPECT_FALSE(finder->search().running());
    EXPECT_EQ(found->count(), 1);
    EXPECT_EQ(p.c().Combo1->currentText(), QStringLiteral("COM1"));
    EXPECT_EQ(p.c().Combo2->currentText(), QStringLiteral("19200"));
    EXPECT_EQ(p.c().Combo3->currentText(), QStringLiteral("N"));
    EXPECT_EQ(p.c().Combo4->currentText(), QStringLiteral("8"));
    EXPECT_EQ(p.c().Combo5->currentText(), QStringLiteral("1"));
    EXPECT_EQ(p.c().Text17->text(), QStringLiteral("7"));

    const std::size_t searchRequests = p.sim.traffic().requests.size();
    p.click(p.c().Command2); // "Begain"
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.inCount() >= 3; }, PollMs))
        << "In stayed at " << p.inCount();
    EXPECT_TRUE(p.messages.messages.isEmpty()) << p.messages.messages.join(' ').toStdString();
    const auto requests = p.sim.traffic().requests;
    ASSERT_GT(requests.size(), searchRequests);
    for (std::size_t i = searchRequests; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].at(0), 7);
        EXPECT_EQ(requests[i].at(1), 0x03);
    }
}

// Return starts "Search" wherever the focus is but on another button, as a dialog's default
// button would, and Return on "Cancel" cancels it. The key goes to the focused widget, as a
// key pressed on the keyboard does.
TEST(FindWindow, ReturnStartsTheSearchAndOnCancelCancelsIt) {
    PanelWithFinder p;
    FindInstrumentWindow* finder = p.openFinder();
    ASSERT_TRUE(finder);
    ASSERT_TRUE(QTest::qWaitForWindowActive(finder));
    struct Case {
        const char* focus;
        Qt::Key key;
    };
    for (const Case& c : {Case{"findLog", Qt::Key_Return}, Case{"findStart", Qt::Key_Return},
                          Case{"findLog", Qt::Key_Enter}, Case{"findFound", Qt::Key_Return}}) {
        SCOPED_TRACE(std::string(c.focus) + (c.key == Qt::Key_Enter ? " Enter" : " Return"));
        auto* focus = part<QWidget>(*finder, c.focus);
        focus->setFocus();
        ASSERT_EQ(finder->focusWidget(), focus);
        QTest::keyClick(focus, c.key);
        // An empty list has no instrument to use: the search starts there too.
        EXPECT_TRUE(finder->search().running());
        auto* cancel = part<QPushButton>(*finder, "findCancel");
        cancel->setFocus();
        QTest::keyClick(cancel, Qt::Key_Return);
        EXPECT_FALSE(finder->search().running());
    }
    // A disabled "Search" does nothing, whatever has the focus.
    part<QPushButton>(*finder, "findStart")->click();
    ASSERT_TRUE(finder->search().running());
    const QString logBefore = part<QPlainTextEdit>(*finder, "findLog")->toPlainText();
    QTest::keyClick(part<QWidget>(*finder, "findLog"), Qt::Key_Return);
    EXPECT_TRUE(finder->search().running());
    EXPECT_TRUE(part<QPlainTextEdit>(*finder, "findLog")->toPlainText().startsWith(logBefore));
    finder->cancelSearch();
}

// Polling at the instrument's settings, a search closes the panel's port (its polls send
// nothing), and Cancel gives the port back: polling goes on without a click.
TEST(FindWindow, PausesPollingWhileItSearchesAndGivesThePortBack) {
    PanelWithFinder p;
    p.c().Combo2->setCurrentText(QStringLiteral("19200"));
    p.type(p.c().Text17, QStringLiteral("7"));
    p.click(p.c().Command2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.inCount() >= 2; }, PollMs));

    FindInstrumentWindow* finder = p.openFinder();
    ASSERT_TRUE(finder);
    p.click(part<QPushButton>(*finder, "findStart"));
    EXPECT_TRUE(finder->search().running());
    const std::int64_t outAtStart = p.outCount();
    QTest::qWait(1000);
    EXPECT_FALSE(p.window->session().portLost());
    EXPECT_EQ(p.outCount(), outAtStart) << "the panel polled during the search";
    EXPECT_TRUE(p.window->pollTimer().isActive());

    p.click(part<QPushButton>(*finder, "findCancel"));
    EXPECT_FALSE(finder->search().running());
    EXPECT_TRUE(p.tap.portOpen());
    const std::int64_t inAfterSearch = p.inCount();
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.inCount() >= inAfterSearch + 2; }, PollMs));
    // Address 7 came within the second, at the panel's own settings, tried first.
    EXPECT_TRUE(part<QPlainTextEdit>(*finder, "findLog")
                    ->toPlainText()
                    .endsWith(QStringLiteral(" (cancelled)")));
    EXPECT_EQ(part<QListWidget>(*finder, "findFound")->count(), 1);
    EXPECT_TRUE(p.messages.messages.isEmpty()) << p.messages.messages.join(' ').toStdString();
}

} // namespace tirno::testing
