// The line's verdict where a technician looks: the trace's LINE lines, the main window's
// title and the traffic monitor's header, with the panel wired as tirno wires it (the line
// watch on the tap between window and port) and its real widgets offscreen.

#include "fixtures/libmodbus_replies.h"
#include "link/traffic/frame_trace.h"
#include "link/traffic/line_watch.h"
#include "link/traffic/traffic_tap.h"
#include "panel/panel_window.h"
#include "support/fake_comm_facility.h"
#include "support/fixed_clock.h"
#include "support/recording_message_sink.h"
#include "tools/tool_windows.h"
#include "traffic_events.h"

#include <QApplication>
#include <QLabel>
#include <QtTest>

Q_DECLARE_METATYPE(tirno::LineVerdict)

namespace tirno::testing {
namespace {

struct WatchedPanel {
    QString traceText;
    QTextStream traceOut{&traceText};
    FakeCommFacility comm;
    TrafficTap tap{comm};
    FrameTrace trace{traceOut};
    LineWatch line{tap};
    ToolWindows tools{tap, &line};
    RecordingMessageSink messages;
    FixedClock clock;
    PortDirectory ports;
    PanelWindow window{tap, messages, clock, ports};

    // Polls address 1, whose replies the libmodbus fixtures are.
    WatchedPanel() {
        tap.addObserver(trace);
        window.session().setTrafficObserver(&tap);
        QObject::connect(&line, &LineWatch::verdictChanged, &window, &PanelWindow::showLineVerdict);
        window.controls().Text17->setText(QStringLiteral("1"));
    }

    // A poll of the timer, and whatever the line's check makes of it.
    void tick() {
        window.timer1Timer();
        settle();
    }
    void reply(const char* hex) {
        comm.deliver(bytesOfHex(QString::fromLatin1(hex)));
        settle();
    }
    static void settle() { QCoreApplication::processEvents(); }

    // The trace's lines without their timestamps.
    QStringList lines() const {
        QStringList result;
        for (const QString& line : traceText.split('\n', Qt::SkipEmptyParts)) {
            result << line.section(' ', 1);
        }
        return result;
    }
    QStringList lineNotes() const { return lines().filter(QRegularExpression("^LINE ")); }
};

const QString SilentNote = QStringLiteral("LINE silent: nothing comes back: check the "
                                          "instrument's power, the wiring and the adapter, then "
                                          "Address and Baud (Ctrl+F searches)");
const QString AnsweringNote =
    QStringLiteral("LINE answering: valid replies from the address polled");

} // namespace

class LineVerdictShownTest : public QObject {
    Q_OBJECT
private slots:
    // Polls with nothing back, then replies: one LINE line at each change, right behind the
    // frame it was drawn from, and none for the polls between.
    void theTraceSaysEachChangeOnceBehindItsFrame() {
        WatchedPanel p;
        p.window.command2Click(); // "Begain": opens and polls at once
        for (int poll = 0; poll < 6; ++poll) {
            p.tick();
        }
        p.reply(fixtures::ReplyA);
        for (int poll = 0; poll < 6; ++poll) {
            p.tick();
            p.reply(fixtures::ReplyB);
        }
        QCOMPARE(p.lineNotes(), (QStringList{SilentNote, AnsweringNote}));
        const QStringList lines = p.lines();
        // The third poll without a reply made the line silent, when the panel noted it or
        // when the next poll went out.
        const QString beforeSilent = lines[lines.indexOf(SilentNote) - 1];
        QVERIFY2(beforeSilent.startsWith(QStringLiteral("TX ")) ||
                     beforeSilent.startsWith(QStringLiteral("NO REPLY ")),
                 qPrintable(lines.join('\n')));
        QVERIFY2(lines.indexOf(SilentNote) > lines.indexOf(QRegularExpression("^TX ")) + 2,
                 qPrintable(lines.join('\n')));
        QVERIFY2(lines[lines.indexOf(AnsweringNote) - 1].endsWith(QStringLiteral(" accepted")),
                 qPrintable(lines.join('\n')));
    }

    void theTitleShowsABadLineAndOnlyThen_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("title");
        QTest::newRow("nothing comes back") << "1"
                                            << ""
                                            << "TIRNO - line silent";
        QTest::newRow("a reply with a spoiled CRC")
            << "1" << QString::fromStdString(withBadCrc(fixtures::ReplyA))
            << "TIRNO - line garbled";
        QTest::newRow("an exception to the read") << "1"
                                                  << "01 83 02 C0 F1 " + QString(fixtures::ReplyA)
                                                  << "TIRNO - line refused (illegal data address)";
        QTest::newRow("replies from 1 to polls of 255")
            << "255" << QString(fixtures::ReplyA) << "TIRNO - line another address (1)";
        QTest::newRow("replies from the address polled")
            << "1" << QString(fixtures::ReplyA) << "TIRNO";
    }

    void theTitleShowsABadLineAndOnlyThen() {
        QFETCH(QString, address);
        QFETCH(QString, reply);
        QFETCH(QString, title);
        WatchedPanel p;
        p.window.controls().Text17->setText(address);
        p.window.command2Click();
        for (int poll = 0; poll < 4; ++poll) {
            if (!reply.isEmpty()) {
                p.comm.deliver(bytesOfHex(reply));
            }
            p.tick();
        }
        QCOMPARE(p.window.windowTitle(), title);

        // "Close/OP": nothing is known of a closed line, and no poll goes out.
        p.window.command3Click();
        p.settle();
        QCOMPARE(p.window.windowTitle(), QStringLiteral("TIRNO - not polling"));
    }

    // Lost while the line was silent, the title says so and not the line; back, it starts
    // afresh.
    void theTitleTellsOfALostPortOverTheLine() {
        WatchedPanel p;
        p.window.command2Click();
        for (int poll = 0; poll < 3; ++poll) {
            p.tick();
        }
        QCOMPARE(p.window.windowTitle(), QStringLiteral("TIRNO - line silent"));
        p.comm.present = false;
        p.comm.raise(CommEvent::PortLost);
        p.settle();
        QCOMPARE(p.window.windowTitle(), "TIRNO - " + p.ports.deviceFor(1) + " lost");

        p.window.command2Click(); // "Begain" opens it again by hand
        p.settle();
        QCOMPARE(p.window.windowTitle(), QStringLiteral("TIRNO"));
        p.reply(fixtures::ReplyA);
        QCOMPARE(p.window.windowTitle(), QStringLiteral("TIRNO"));
    }

    void aLostPortOutranksTheLine_data() {
        QTest::addColumn<QString>("lost");
        QTest::addColumn<LineVerdict>("verdict");
        QTest::addColumn<QString>("title");
        QTest::newRow("lost while silent")
            << "/dev/ttyUSB0" << LineVerdict{LineState::Silent} << "TIRNO - /dev/ttyUSB0 lost";
        QTest::newRow("lost while answering")
            << "/dev/ttyUSB0" << LineVerdict{LineState::Answering} << "TIRNO - /dev/ttyUSB0 lost";
        QTest::newRow("echo only")
            << "" << LineVerdict{LineState::EchoOnly} << "TIRNO - line echo only";
        QTest::newRow("answering") << "" << LineVerdict{LineState::Answering} << "TIRNO";
        QTest::newRow("nothing known") << "" << LineVerdict{} << "TIRNO";
    }

    void aLostPortOutranksTheLine() {
        QFETCH(QString, lost);
        QFETCH(LineVerdict, verdict);
        QFETCH(QString, title);
        QWidget window;
        window.setWindowTitle(QStringLiteral("TIRNO"));
        WindowTitle shown(window);
        shown.lineVerdict(verdict);
        if (!lost.isEmpty()) {
            shown.portLost(lost);
        }
        QCOMPARE(window.windowTitle(), title);
        // Back, the line starts afresh.
        shown.portBack();
        QCOMPARE(window.windowTitle(), QStringLiteral("TIRNO"));
    }

    // Opened late, the monitor still heads with the verdict known; from then on it follows
    // the line and the port.
    void theMonitorHeadsWithTheLine() {
        WatchedPanel p;
        p.window.command2Click();
        for (int poll = 0; poll < 3; ++poll) {
            p.tick();
        }
        p.tools.openMonitor();
        TrafficMonitorWindow* monitor = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<TrafficMonitorWindow*>(widget)) {
                monitor = found;
            }
        }
        QVERIFY(monitor);
        const auto header = [monitor] {
            monitor->publish();
            return monitor->findChild<QLabel*>(QStringLiteral("monitorLine"))->text();
        };
        QCOMPARE(header(), "Line: " + SilentNote.mid(5));

        p.reply(fixtures::ReplyA);
        QCOMPARE(header(), "Line: " + AnsweringNote.mid(5));
        p.window.command3Click();
        p.settle();
        QCOMPARE(header(), QStringLiteral("Line: port closed"));
        p.window.command3Click();
        p.settle();
        QCOMPARE(header(), QStringLiteral("Line: no verdict yet"));
    }
};

} // namespace tirno::testing

QTEST_MAIN(tirno::testing::LineVerdictShownTest)
#include "line_verdict_shown_test.moc"
