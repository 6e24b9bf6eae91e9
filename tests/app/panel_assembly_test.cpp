// The panel as tirno and its benchmarks build it (PanelAssembly), on its real widgets
// offscreen: what always watches the tap hears the panel's traffic (the line check, whose
// verdict the title shows, and the calibration record), the tools open from the panel's keys
// and watch the same tap, and quitting the application closes the port through the tap.

#include "app/panel_assembly.h"
#include "fixtures/libmodbus_replies.h"
#include "link/traffic/traffic_tap.h"
#include "support/fake_comm_facility.h"
#include "support/fixed_clock.h"
#include "support/recording_message_sink.h"

#include <QApplication>
#include <QTimer>
#include <QtTest>

namespace tirno::testing {
namespace {

struct AssembledPanel {
    FakeCommFacility comm;
    TrafficTap tap{comm};
    RecordingMessageSink messages;
    FixedClock clock;
    PortDirectory ports;
    PanelAssembly panel{tap, messages, clock, ports, CommandLine()};

    AssembledPanel() { panel.window().controls().Text17->setText(QStringLiteral("1")); }

    void tick() {
        panel.window().timer1Timer();
        QCoreApplication::processEvents();
    }
    void reply(const char* hex) {
        comm.deliver(bytesOfHex(QString::fromLatin1(hex)));
        QCoreApplication::processEvents();
    }
    const std::vector<PortEvent>& portEvents() { return panel.reports().record().portEvents(); }
};

template <typename Window> Window* shownWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

// The key pressed in the Address field of the panel, wherever the panel is shown.
bool pressOnThePanel(PanelAssembly& panel, Qt::Key key) {
    QWidget& shown = panel.topLevel();
    shown.activateWindow();
    if (!QTest::qWaitForWindowActive(&shown)) {
        return false;
    }
    QLineEdit* address = panel.window().controls().Text17;
    address->setFocus();
    QTest::keyClick(address, key, Qt::ControlModifier);
    return true;
}

} // namespace

class PanelAssemblyTest : public QObject {
    Q_OBJECT
private slots:
    void theLineCheckAndTheRecordHearThePanelsTraffic() {
        AssembledPanel p;
        p.panel.window().command2Click(); // "Begain": opens COM1 and polls at once
        QCOMPARE(p.portEvents().size(), std::size_t{1});
        QCOMPARE(p.portEvents()[0].kind, TrafficKind::Opened);
        // Three polls without a word: the line check calls the line silent, in the title.
        p.tick();
        p.tick();
        p.tick();
        QCOMPARE(p.panel.window().windowTitle(), QStringLiteral("TIRNO - line silent"));
        // A reply: the record has its reading as found, and the title is the panel's own.
        p.reply(fixtures::ReplyA);
        QVERIFY(p.panel.reports().record().asFound().has_value());
        QCOMPARE(p.panel.window().windowTitle(), QStringLiteral("TIRNO"));
    }

    void theToolsOpenFromThePanelsKeys() {
        AssembledPanel p;
        p.panel.show();
        QVERIFY(p.panel.topLevel().isVisible());
        QVERIFY(!shownWindow<TrafficMonitorWindow>());
        QVERIFY(pressOnThePanel(p.panel, Qt::Key_M));
        QVERIFY(shownWindow<TrafficMonitorWindow>());
        QVERIFY(pressOnThePanel(p.panel, Qt::Key_F));
        QVERIFY(shownWindow<FindInstrumentWindow>());
    }

    void quittingClosesThePortThroughTheTap() {
        AssembledPanel p;
        p.panel.window().command2Click();
        QTest::qWait(50); // polls go on with the port open
        QVERIFY(p.comm.portOpen());
        // As a signal ends the program: the loop ends without the window being closed.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        QVERIFY(!p.comm.portOpen());
        QCOMPARE(p.portEvents().size(), std::size_t{2});
        QCOMPARE(p.portEvents()[1].kind, TrafficKind::Closed);
    }
};

} // namespace tirno::testing

QTEST_MAIN(tirno::testing::PanelAssemblyTest)
#include "panel_assembly_test.moc"
