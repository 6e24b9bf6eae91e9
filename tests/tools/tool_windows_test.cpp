#include "fixtures/libmodbus_replies.h"
#include "link/traffic/traffic_tap.h"
#include "panel/panel_window.h"
#include "support/fake_comm_facility.h"
#include "support/fixed_clock.h"
#include "support/recording_message_sink.h"
#include "tools/tool_placement.h"
#include "tools/tool_windows.h"
#include "traffic_events.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QtTest>
#include <limits>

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

// The panel wired as tirno wires it: the tap between window and port, the tools on the tap.
struct TappedPanel {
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
        QCOMPARE(monitor->model().rowCount(), 3);
        QVERIFY(
            monitor->model().rowAt(0).verdictText().startsWith(QStringLiteral("port opened: ")));
        QCOMPARE(monitor->model().rowAt(1).bytesText(), QString::fromLatin1(PollRequest));
        QCOMPARE(monitor->model().rowAt(2).verdictText(), QStringLiteral("accepted"));
        QCOMPARE(monitor->count(MonitorVerdict::Accepted), 1U);
        QCOMPARE(trend->history().points().size(), std::size_t{1});
        QCOMPARE(trend->history().points().front().displayValue, 1234.5);
    }

    void aToolIsMadeShorterOnlyToLeaveThePanelsUpperPartInView_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("kept");
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QSize>("size");
        // The panel's frame under openbox in the top left corner, its upper groups down to
        // y 548 on the screen; a tool's frame adds 2x26 to it.
        const QRect sxga(0, 0, 1280, 1024);
        const QRect kept(QPoint(0, 0), QPoint(914, 548));
        QTest::newRow("1280x1024: as short as the 475 rows under the upper groups")
            << sxga << kept << QSize(900, 500) << QSize(300, 200) << QSize(900, 449);
        QTest::newRow("1920x1200: room beside the panel")
            << QRect(0, 0, 1920, 1200) << kept << QSize(900, 500) << QSize(300, 200)
            << QSize(900, 500);
        QTest::newRow("narrow enough for the 365 columns beside the panel")
            << sxga << kept << QSize(360, 500) << QSize(300, 200) << QSize(360, 500);
        QTest::newRow("its contents need more than the room under them")
            << sxga << kept << QSize(900, 500) << QSize(300, 460) << QSize(900, 500);
        QTest::newRow("larger than the screen, nothing kept")
            << sxga << QRect() << QSize(1400, 1100) << QSize(300, 200) << QSize(1278, 998);
    }

    void aToolIsMadeShorterOnlyToLeaveThePanelsUpperPartInView() {
        QFETCH(QRect, available);
        QFETCH(QRect, kept);
        QFETCH(QSize, wanted);
        QFETCH(QSize, minimum);
        QFETCH(QSize, size);
        const QRect panel(0, 0, 915, 655);
        QCOMPARE(toolWindowSize(wanted, minimum, QSize(2, 26), available, panel, kept), size);
    }

    // `tirno --demo --monitor --trend` on the offscreen platform's one screen (1280x1024, or
    // 1920x1200 in the second run): the panel in the top left corner, the monitor opened
    // first, then the trend. Each tool leaves the link group, the readings and the status
    // flags in view (made shorter for that on the smaller screen) and, among the places that
    // do, covers as little as any place on the screen would, counting
    // the panel twice and the tool opened before once, as the technician needs the panel's
    // fields more than a tool that a click brings up.
    void toolsOpenBesideThePanelCoveringAsLittleAsTheScreenAllows() {
        TappedPanel p;
        QScreen* screen = QGuiApplication::primaryScreen();
        const QRect available = screen->availableGeometry();
        p.window.move(available.topLeft());
        p.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.window));
        p.tools.placeBeside(p.window, {}, panelRowsKeptInView());
        p.tools.openMonitor();
        p.tools.openTrend();
        TrafficMonitorWindow* monitor = shownToolWindow<TrafficMonitorWindow>();
        TrendWindow* trend = shownToolWindow<TrendWindow>();
        QVERIFY(monitor && trend);
        QVERIFY(QTest::qWaitForWindowExposed(monitor) && QTest::qWaitForWindowExposed(trend));

        const QRect panel = p.window.frameGeometry();
        const QRect monitorFrame = monitor->frameGeometry();
        const QRect trendFrame = trend->frameGeometry();
        QVERIFY(available.contains(monitorFrame));
        QVERIFY(available.contains(trendFrame));
        QVERIFY(monitorFrame != trendFrame);
        const auto covered = [](QRect a, QRect b) {
            const QRect both = a.intersected(b);
            return both.isEmpty() ? 0LL : qint64(both.width()) * both.height();
        };
        // Every place of the screen, one pixel apart.
        const auto leastCost = [&](QSize size, const auto& cost) {
            qint64 least = std::numeric_limits<qint64>::max();
            for (int y = available.top(); y + size.height() - 1 <= available.bottom(); ++y) {
                for (int x = available.left(); x + size.width() - 1 <= available.right(); ++x) {
                    least = std::min(least, cost(QRect(QPoint(x, y), size)));
                }
            }
            return least;
        };
        // The link group, the tuning, settings and status groups (down to y 528 on the panel).
        const QRect upperGroups(p.window.mapToGlobal(QPoint(0, 0)), QSize(913, 529));
        // Any of the upper groups covered outweighs all the rest.
        const qint64 keptWeight = qint64(available.width()) * available.height() * 4;
        const auto monitorCost = [&](QRect place) {
            return keptWeight * covered(place, upperGroups) + 2 * covered(place, panel);
        };
        const auto trendCost = [&](QRect place) {
            return keptWeight * covered(place, upperGroups) + 2 * covered(place, panel) +
                   covered(place, monitorFrame);
        };
        QCOMPARE(monitorCost(monitorFrame), leastCost(monitorFrame.size(), monitorCost));
        QCOMPARE(trendCost(trendFrame), leastCost(trendFrame.size(), trendCost));

        QCOMPARE(covered(upperGroups, monitorFrame), 0);
        QCOMPARE(covered(upperGroups, trendFrame), 0);
    }
};

} // namespace tirno::testing

QTEST_MAIN(tirno::testing::ToolWindowsTests)
#include "tool_windows_test.moc"
