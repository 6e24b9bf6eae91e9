#include "fixtures/libmodbus_replies.h"
#include "link/traffic/frame_trace.h"
#include "link/traffic/traffic_tap.h"
#include "panel/panel_window.h"
#include "support/fake_comm_facility.h"
#include "support/fixed_clock.h"
#include "support/recording_message_sink.h"

#include <QRegularExpression>
#include <QTest>

namespace tirno::testing {

// The panel run through the trace, as `tirno --trace` runs it.
struct TracedPanel {
    QString text;
    QTextStream out{&text};
    FakeCommFacility comm;
    TrafficTap traced{comm};
    FrameTrace trace{out};
    RecordingMessageSink messages;
    FixedClock clock;
    PortDirectory ports;
    PanelWindow window{traced, messages, clock, ports};

    TracedPanel() {
        traced.addObserver(trace);
        window.session().setTrafficObserver(&traced);
    }

    // The lines without their timestamps.
    QStringList lines() const {
        QStringList result;
        for (const auto& line : text.split('\n', Qt::SkipEmptyParts)) {
            result << line.section(' ', 1);
        }
        return result;
    }
};

class TraceTests : public QObject {
    Q_OBJECT
private slots:
    void eachFrameAndPortEventIsOneLine() {
        TracedPanel p;
        p.window.command2Click();
        p.window.timer1Timer();
        p.comm.deliver(bytesOfHex(fixtures::ReplyZero));
        p.comm.deliver(bytesOfHex("FF 06 00 0A 00 0B FD D1"));
        p.comm.deliver(bytesOfHex(fixtures::ReplyZero));
        auto badCrc = bytesOfHex(fixtures::ReplyZero);
        badCrc.back() ^= 1;
        p.comm.deliver(badCrc);
        p.comm.deliver(bytesOfHex("01 03 00 14 00 32 84 1B"));
        p.comm.raise(CommEvent::Receive);
        p.comm.raise(CommEvent::PortLost);

        const QStringList lines = p.lines();
        QCOMPARE(lines.size(), 9);
        QCOMPARE(lines[0], "OPEN " + p.ports.deviceFor(1) + " 9600,N,8,1");
        QCOMPARE(lines[1], "TX FF 03 00 14 00 32 91 C5");
        // Nothing came back to Begain's poll before the tick's.
        QCOMPARE(lines[2], "NO REPLY to the last poll: nothing came back");
        QCOMPARE(lines[3], "TX FF 03 00 14 00 32 91 C5");
        QCOMPARE(lines[4], "RX " + QString(fixtures::ReplyZero) + " accepted");
        QVERIFY(lines[5].startsWith("RX FF 06 00 0A 00 0B FD D1 01 03 64"));
        QVERIFY(lines[5].endsWith("rejected: function code 06"));
        QVERIFY(lines[6].endsWith("rejected: CRC"));
        QCOMPARE(lines[7], "RX 01 03 00 14 00 32 84 1B rejected: too short (8 bytes)");
        QVERIFY(lines[8].startsWith("ERROR port lost " + p.ports.deviceFor(1)));
        QCOMPARE(p.window.counters().InCount, 1);
        QCOMPARE(p.messages.messages.size(), 1); // the panel still heard the loss
        // Local time with its offset from UTC, as the readings log and the record have it: TZ
        // is an hour ahead of UTC in this test.
        for (const QString& line : p.text.split('\n', Qt::SkipEmptyParts)) {
            QVERIFY2(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}\+01:00 [A-Z])")
                         .match(line)
                         .hasMatch(),
                     qPrintable(line));
        }
    }

    void openFailuresAndClosingAreTraced() {
        TracedPanel p;
        p.comm.failNextOpen(PortError::NoDevice, "No such file or directory");
        p.window.command2Click();
        p.window.command3Click();
        p.window.command3Click();
        QCOMPARE(p.lines(), QStringList({
                                "OPEN FAILED " + p.ports.deviceFor(1) +
                                    " 9600,N,8,1: No such file or directory",
                                "OPEN " + p.ports.deviceFor(1) + " 9600,N,8,1",
                                "CLOSE " + p.ports.deviceFor(1),
                            }));
    }
};

} // namespace tirno::testing

QTEST_MAIN(tirno::testing::TraceTests)
#include "trace_test.moc"
