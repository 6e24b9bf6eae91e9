/*
 * Opens the traffic monitor and the trend from the panel by keyboard, then checks what both show
 * after one poll answered through a fake port. TappedPanel wires the objects, pressOnThePanel
 * sends a shortcut and shownToolWindow finds the window it opened. Both tools are opened before
 * polling starts, and the test hands in the single reply itself, so rows and points can be counted
 * exactly.
 */
#include "fixtures/libmodbus_replies.h"
#include "link/traffic_tap.h"
#include "panel/panel_window.h"
#include "support/fake_comm_facility.h"
#include "support/fixed_clock.h"
#include "support/recording_message_sink.h"
#include "tools/tool_windows.h"
#include "traffic_events.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest>

namespace tirno::testing {
namespace {

// Returns the first visible top-level window of the type, or null; a window that exists but is
// hidden counts as not open.
template <typename Window> Window* shownToolWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

// The panel wired as tirno wires it: the tap between window and port, the tools on the tap.
struct TappedPanel {
    // Members are built in this order and destroyed in reverse: each is declared after those it
    // refers to, so the window goes before the tap, and the tap before comm.
    FakeCommFacility comm;
    TrafficTap tap{comm};
    ToolWindows tools{tap};
    RecordingMessageSink messages;
    FixedClock clock;
    PortDirectory ports;
    PanelWindow window{tap, messages, clock, ports};

    TappedPanel() {
        window.session().setTrafficObserver(&tap);
        tools.addShortcutsTo(window);
    }
};

// Returns false without sending the key if the panel does not become active, so that the caller's
// QVERIFY ends the test.
bool pressOnThePanel(PanelWindow& window, Qt::Key key) {
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        return false;
    }
    // Typing into a field must not swallow the shortcut.
    auto* address = window.findChild<QLineEdit*>(QStringLiteral("Text17"));
    address->setFocus();
    QTest::keyClick(address, key, Qt::ControlModifier);
    return true;
}

} // namespace

class ToolWindowsTests : public QObject {
    Q_OBJECT
private slots:
    void shortcutsOnThePanelOpenTheToolsWhichThenWatchItsTraffic() {
        TappedPanel p;
        p.window.show();
        QVERIFY(!shownToolWindow<TrafficMonitorWindow>());

        QVERIFY(pressOnThePanel(p.window, Qt::Key_M));
        TrafficMonitorWindow* monitor = shownToolWindow<TrafficMonitorWindow>();
        QVERIFY(monitor);
        // Ctrl+M must open the monitor alone.
        QVERIFY(!shownToolWindow<TrendWindow>());
        QVERIFY(pressOnThePanel(p.window, Qt::Key_T));
        TrendWindow* trend = shownToolWindow<TrendWindow>();
        QVERIFY(trend);
        // Nothing of the panel changed: the field typed into still holds its start-up value.
        QCOMPARE(p.window.findChild<QLineEdit*>(QStringLiteral("Text17"))->text(),
                 QStringLiteral("255"));

        p.window.command2Click(); // "Begain": opens COM1 and polls at once
        p.comm.deliver(bytesOfHex(fixtures::ReplyA));
        monitor->publish();
        // One poll gives three rows in order: port opened, request sent, reply judged.
        QCOMPARE(monitor->model().rowCount(), 3);
        QVERIFY(
            monitor->model().rowAt(0).verdictText().startsWith(QStringLiteral("port opened: ")));
        QCOMPARE(monitor->model().rowAt(1).bytesText(), QString::fromLatin1(PollRequest));
        QCOMPARE(monitor->model().rowAt(2).verdictText(), QStringLiteral("accepted"));
        QCOMPARE(monitor->count(MonitorVerdict::Accepted), 1U);
        QCOMPARE(trend->history().points().size(), std::size_t{1});
        QCOMPARE(trend->history().points().front().displayValue, 1234.5);
    }
};

} // namespace tirno::testing

QTEST_MAIN(tirno::testing::ToolWindowsTests)
#include "tool_windows_tests.moc"
