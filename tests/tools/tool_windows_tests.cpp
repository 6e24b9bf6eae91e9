#include "link/traffic_tap.h"
#include "support/fake_comm_facility.h"
#include "tools/tool_windows.h"
#include "traffic_events.h"

#include <QApplication>
#include <QTableView>
#include <QtTest>

namespace tirno::testing {
namespace {

template <typename Window> Window* shownToolWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

} // namespace

// The tools opened from the panel's keyboard, then fed by the tap between panel and port.
class ToolWindowsTests : public QObject {
    Q_OBJECT
private slots:
    void shortcutsOpenTheToolsWhichThenWatchTheTap() {
        FakeCommFacility comm;
        TrafficTap tap(comm);
        ToolWindows tools(tap);
        QWidget panel;
        tools.addShortcutsTo(panel);
        panel.show();
        panel.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        QVERIFY(!shownToolWindow<TrafficMonitorWindow>());

        QTest::keyClick(&panel, Qt::Key_M, Qt::ControlModifier);
        TrafficMonitorWindow* monitor = shownToolWindow<TrafficMonitorWindow>();
        QVERIFY(monitor);
        QVERIFY(!shownToolWindow<TrendWindow>());
        panel.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        QTest::keyClick(&panel, Qt::Key_T, Qt::ControlModifier);
        QVERIFY(shownToolWindow<TrendWindow>());

        tap.setPortOpen(true);
        const auto poll = fromHex(PollRequest);
        tap.output(poll);
        monitor->publish();
        QCOMPARE(monitor->model().rowCount(), 2);
        QCOMPARE(monitor->model().rowAt(0).verdictText().section(' ', 0, 1),
                 QStringLiteral("port opened:"));
        QCOMPARE(monitor->model().rowAt(1).bytesText(), QString::fromLatin1(PollRequest));
        QCOMPARE(monitor->count(MonitorVerdict::Sent), 1U);
    }
};

} // namespace tirno::testing

QTEST_MAIN(tirno::testing::ToolWindowsTests)
#include "tool_windows_tests.moc"
