// The find window: on virtual time against a virtual instrument, it searches, shows what it
// found and fills the host's fields; with the real panel, wired as tirno wires them, over a
// pseudo-terminal to tirno-sim as an instrument at 19200,N,8,1 and address 7 that does not
// answer 255, Ctrl+F opens it, polling stops while it searches and resumes after.

#include "app/panel_search_host.h"
#include "fixtures/hex.h"
#include "fixtures/libmodbus_replies.h"
#include "link/line/qt_comm_facility.h"
#include "link/traffic/line_watch.h"
#include "link/traffic/traffic_tap.h"
#include "robustness/simulated_instrument.h"
#include "support/fake_comm_facility.h"
#include "support/fake_timer_source.h"
#include "support/recording_message_sink.h"
#include "support/virtual_instrument.h"
#include "tools/search/search_host.h"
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

constexpr int PollMs = 10000;
const QString SearchedDevice = QStringLiteral("/dev/ttyUSB0");

// A panel as the find window sees it, whose search port is the test facility on virtual
// time with a virtual instrument at 19200,N,8,1 that answers its address 1 only (libmodbus's
// reply as slave 1), slowly, on a 2-wire bus.
struct VirtualHost final : SearchHost {
    FakeTimerSource timers;
    FakeCommFacility port{timers};
    VirtualInstrument instrument{port, timers};
    QString settings = QStringLiteral("9600,N,8,1");
    bool released = false;
    bool restored = false;
    std::optional<std::pair<QString, FoundInstrument>> used;

    VirtualHost() {
        port.lineTimeFromSettings = true;
        instrument.handOverInPieces(8, 5);
        instrument.setTurnaroundMs(93);
        instrument.answerAsScripted([this](const std::vector<std::uint8_t>& request) {
            const bool atItsSetting = port.settings() == QStringLiteral("19200,N,8,1");
            return atItsSetting && request[0] == 1 ? fromHex(fixtures::ReplyA)
                                                   : std::vector<std::uint8_t>{};
        });
    }
    QString portName() const override { return QStringLiteral("COM1"); }
    QString portDevice() const override { return SearchedDevice; }
    QString lineSettings() const override { return settings; }
    EchoMode echoMode() const override { return EchoMode::Off; }
    int responseTimeoutMs() const override { return 1000; }
    CommFacility& searchPort() override { return port; }
    bool releasePort() override { return released = true; }
    void restorePort() override { restored = true; }
    void useFound(const QString& name, const FoundInstrument& instrument) override {
        used = std::pair{name, instrument};
    }
};

struct PanelWithFinder {
    robustness::SimulatedInstrument sim{
        {"--line", "19200,N,8,1", "--address", "7", "--ignore-255"}};
    PortDirectory ports;
    QtCommFacility serialPort;
    TrafficTap tap{serialPort};
    LineWatch line{tap};
    RecordingMessageSink messages;
    SystemClock clock;
    // Optional so that the constructor body can build these three after COM1 has been mapped to
    // the simulator's device, each from the one before.
    std::optional<PanelWindow> window;
    std::optional<PanelSearchHost> host;
    std::optional<ToolWindows> tools;

    PanelWithFinder() {
        ports.map(1, sim.device());
        window.emplace(tap, messages, clock, ports);
        window->session().setTrafficObserver(&tap);
        host.emplace(*window, tap, EchoMode::Auto, 1000);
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
        // The key press needs an active window; nullptr tells the caller that the window never
        // became active or that no finder showed.
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(&*window)) {
            return nullptr;
        }
        // The shortcut has to work while a text field holds the focus, so the key goes to the
        // field and not to the window.
        c().Text17->setFocus();
        QTest::keyClick(c().Text17, Qt::Key_F, Qt::ControlModifier);
        // The finder is a top-level window of its own, so it is looked for among all of them; a
        // hidden one does not count as opened.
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

// Looks a child up by object name and type. The name must match the one the window gives the part,
// since a miss returns nullptr and the callers use the result at once.
template <typename Widget> Widget* part(QWidget& window, const char* name) {
    return window.findChild<Widget*>(QString::fromLatin1(name));
}

} // namespace

// From the panel's 9600,N,8,1 to 38400 with each parity, then 19200,N,8,1, where the
// instrument is found at its address; "Use in panel" hands it to the panel. The search
// closed the panel's port for its time and gave it back.
TEST(FindWindow, FindsTheInstrumentAndHandsItToThePanel) {
    VirtualHost host;
    FindInstrumentWindow finder(host);
    finder.show();
    QTest::mouseClick(part<QPushButton>(finder, "findStart"), Qt::LeftButton);
    EXPECT_TRUE(finder.search().running());
    EXPECT_TRUE(host.released);
    EXPECT_TRUE(part<QPushButton>(finder, "findCancel")->isEnabled());
    EXPECT_TRUE(part<QLabel>(finder, "findTarget")->text().contains(SearchedDevice));
    while (finder.search().running() && host.timers.nextDueMs() >= 0) {
        host.timers.advance(host.timers.nextDueMs() - host.timers.nowMs());
    }
    ASSERT_FALSE(finder.search().running());
    EXPECT_TRUE(host.restored);

    auto* found = part<QListWidget>(finder, "findFound");
    ASSERT_EQ(found->count(), 1);
    EXPECT_EQ(found->item(0)->text(), QStringLiteral("19200,N,8,1 address 1"));
    auto* progress = part<QProgressBar>(finder, "findProgress");
    EXPECT_EQ(progress->value(), progress->maximum());
    const QString log = part<QPlainTextEdit>(finder, "findLog")->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral("FOUND COM1 19200,N,8,1 address 1")))
        << log.toStdString();

    found->setCurrentRow(0);
    QTest::mouseClick(part<QPushButton>(finder, "findUse"), Qt::LeftButton);
    ASSERT_TRUE(host.used);
    EXPECT_EQ(host.used->first, QStringLiteral("COM1"));
    EXPECT_EQ(host.used->second.address, 1);
    EXPECT_EQ(host.used->second.settings, *parseLineSettings(QStringLiteral("19200,N,8,1")));
}

// Return starts "Search" wherever the focus is but on another button or a chosen instrument,
// as a dialog's default button would: in the time-out field just typed into, in the log, on
// "Search" itself, with the keypad's Enter too. On "Cancel" it cancels; in the list of
// instruments found it uses the one chosen, and starts no new search. The key goes to the
// focused widget, as one pressed on the keyboard does.
TEST(FindWindow, ReturnStartsTheSearchAsADialogsDefaultButtonWould) {
    VirtualHost host;
    FindInstrumentWindow finder(host);
    finder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&finder));
    const auto press = [&](const char* name, Qt::Key key) {
        auto* focus = part<QWidget>(finder, name);
        focus->setFocus();
        EXPECT_EQ(finder.focusWidget(), focus) << name;
        QTest::keyClick(focus, key);
    };
    struct Case {
        const char* focus;
        Qt::Key key;
    };
    for (const Case& c : {Case{"findTimeout", Qt::Key_Return}, Case{"findLog", Qt::Key_Return},
                          Case{"findStart", Qt::Key_Return}, Case{"findLog", Qt::Key_Enter},
                          Case{"findFound", Qt::Key_Return}}) {
        SCOPED_TRACE(std::string(c.focus) + (c.key == Qt::Key_Enter ? " Enter" : " Return"));
        press(c.focus, c.key);
        EXPECT_TRUE(finder.search().running());
        press("findCancel", Qt::Key_Return);
        EXPECT_FALSE(finder.search().running());
    }

    // While it searches "Search" is off: Return elsewhere starts nothing anew.
    press("findStart", Qt::Key_Return);
    ASSERT_TRUE(finder.search().running());
    host.timers.advance(200);
    const int pollsDone = finder.search().pollsDone();
    ASSERT_GT(pollsDone, 0);
    press("findLog", Qt::Key_Return);
    EXPECT_TRUE(finder.search().running());
    EXPECT_EQ(finder.search().pollsDone(), pollsDone) << "the search started again";

    while (finder.search().running() && host.timers.nextDueMs() >= 0) {
        host.timers.advance(host.timers.nextDueMs() - host.timers.nowMs());
    }
    auto* found = part<QListWidget>(finder, "findFound");
    ASSERT_EQ(found->count(), 1);
    press("findFound", Qt::Key_Return);
    EXPECT_FALSE(finder.search().running());
    EXPECT_EQ(found->count(), 1);
    ASSERT_TRUE(host.used);
    EXPECT_EQ(host.used->second.address, 1);
}

// A response time-out the search cannot use is said so, and nothing is searched.
TEST(FindWindow, RefusesAResponseTimeoutOutOfRange) {
    VirtualHost host;
    FindInstrumentWindow finder(host);
    auto* timeout = part<QLineEdit>(finder, "findTimeout");
    EXPECT_EQ(timeout->text(), QStringLiteral("1000"));
    timeout->setText(QStringLiteral("5"));
    QTest::mouseClick(part<QPushButton>(finder, "findStart"), Qt::LeftButton);
    EXPECT_FALSE(finder.search().running());
    EXPECT_FALSE(host.released);
    EXPECT_TRUE(part<QPlainTextEdit>(finder, "findLog")
                    ->toPlainText()
                    .contains(QStringLiteral("from 10 to 10000, not \"5\"")));
}

// Polling at the instrument's settings, a search closes the panel's port (its polls send
// nothing), and Cancel gives the port back: polling goes on without a click.
TEST(FindWindow, PausesPollingWhileItSearchesAndGivesThePortBack) {
    PanelWithFinder p;
    // Sets the speed and address by hand, without the finder; the other line settings stay as the
    // panel starts with them.
    p.c().Combo2->setCurrentText(QStringLiteral("19200"));
    p.type(p.c().Text17, QStringLiteral("7"));
    p.click(p.c().Command2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.inCount() >= 2; }, PollMs));

    FindInstrumentWindow* finder = p.openFinder();
    ASSERT_TRUE(finder);
    p.click(part<QPushButton>(*finder, "findStart"));
    EXPECT_TRUE(finder->search().running());
    // Taken after the search has started, so polls sent before it do not count. At a Delay of 100
    // ms the second that follows spans about ten ticks, enough for a poll that slipped through to
    // show.
    const std::int64_t outAtStart = p.outCount();
    QTest::qWait(1000);
    EXPECT_FALSE(p.window->session().portLost());
    EXPECT_EQ(p.outCount(), outAtStart) << "the panel polled during the search";
    // The poll timer keeps running through the search, which is what lets polling go on afterwards
    // without another click.
    EXPECT_TRUE(p.window->pollTimer().isActive());

    p.click(part<QPushButton>(*finder, "findCancel"));
    // Again no event loop runs after the click: Cancel must have ended the search and reopened the
    // port by the time it returns.
    EXPECT_FALSE(finder->search().running());
    EXPECT_TRUE(p.tap.portOpen());
    // Answers from before the search are already in the count, so two more are asked for: from 5,
    // In must reach 7.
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
