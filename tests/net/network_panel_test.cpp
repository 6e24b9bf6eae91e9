// The real panel window, offscreen, on a gateway across loopback: pymodbus as a Modbus TCP
// gateway and as a serial device server passing RTU frames over TCP, and socat joined to
// the real tirno-sim on a pseudo-terminal. Through the window: the polls read, every write
// command lands in the gateway's registers, a refused write is told, the calibration record
// holds what was found and left; a gateway that goes away and comes back is polled again
// within 2 s of its return; a host that never answers and a port nothing listens on are
// told without the window ever waiting.

#include "app/demo_instrument.h"
#include "pymodbus_gateway.h"
#include "support/live_panel.h"
#include "tools/record/calibration_reports.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tirno::testing {
namespace {

const QStringList SettingsFields = {"Text7", "Text8", "Text5", "Text6"}; // DS_H, DS_L, BAUD, ADD
const QStringList CorrectionFields = {"Text11", "Text12", "Text13", "Text14", "Text15", "Text16"};

QJsonObject jsonIn(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool waitForWrites(PymodbusGateway& gateway, const QStringList& expected) {
    return QTest::qWaitFor([&] { return gateway.writes() == expected; }, 5000);
}

// A port on loopback where a connection is never answered: the listener's queue is full,
// so the system drops every further SYN, as a host that is not there sends nothing back.
class UnansweringPort {
public:
    UnansweringPort() : listener_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 0);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        filler_.connectToHost(QHostAddress::LocalHost, port_);
        filler_.waitForConnected(2000);
    }
    ~UnansweringPort() { ::close(listener_); }
    UnansweringPort(const UnansweringPort&) = delete;
    UnansweringPort& operator=(const UnansweringPort&) = delete;
    quint16 port() const { return port_; }

private:
    int listener_;
    quint16 port_ = 0;
    QTcpSocket filler_;
};

quint16 portNothingListensOn() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

} // namespace

class NetworkPanelTests : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { ShownMessageBoxes::closeAll(); }

    void aCalibrationThroughTheWindow_data() {
        QTest::addColumn<int>("framing");
        QTest::newRow("Modbus TCP") << static_cast<int>(PymodbusGateway::Framing::ModbusTcp);
        QTest::newRow("RTU over TCP") << static_cast<int>(PymodbusGateway::Framing::RtuOverTcp);
    }
    // The gateway refuses writes to the BAUD register (7) with exception 02.
    void aCalibrationThroughTheWindow() {
        QFETCH(int, framing);
        PymodbusGateway gateway;
        QVERIFY(gateway.start(static_cast<PymodbusGateway::Framing>(framing), 0, 17, 7));
        QString traceText;
        QTextStream trace(&traceText);
        LivePanel p(gateway.endpoint(), trace, QStringLiteral("17"));
        CalibrationReports reports(*p.tap, QStringLiteral("1.0.0"));
        p.window.session().setCommandObserver(&reports.commandObserver());
        reports.attachTo(p.window);
        p.type(p.c.Text30, QStringLiteral("200"));
        p.window.show();
        QCOMPARE(p.c.Combo1->toolTip().left(gateway.endpoint().size()), gateway.endpoint());

        p.begain();
        QVERIFY2(p.waitForInCount(2), qPrintable(traceText));
        QCOMPARE(p.c.Text1->text(), QStringLiteral("1234.5"));
        QCOMPARE(p.texts(SettingsFields), QStringList({"20000", "0", "3", "17"}));

        QVERIFY(p.clickAfterNextReply(p.c.Command8)); // CLEAR
        QVERIFY2(waitForWrites(gateway, {"10 11"}), qPrintable(gateway.writes().join(',')));
        QVERIFY(p.clickAfterNextReply(p.c.Command4)); // RESET
        QVERIFY(waitForWrites(gateway, {"10 11", "10 12"}));

        p.type(p.c.Text7, QStringLiteral("1500"));
        QVERIFY(p.clickAfterNextReply(p.c.Command7)); // settings SAVE; BAUD is refused
        QVERIFY2(waitForWrites(gateway, {"10 11", "10 12", "5 1500", "6 0", "8 17", "10 66"}),
                 qPrintable(gateway.writes().join(',')));
        QTRY_VERIFY_WITH_TIMEOUT(
            ShownMessageBoxes::textsUp().join('\n').contains(QStringLiteral("仪表拒绝了")), 5000);
        const QString refusal = ShownMessageBoxes::textsUp().join('\n');
        QVERIFY2(refusal.contains(QStringLiteral("BAUD")) &&
                     refusal.contains(QStringLiteral("illegal data address")),
                 qPrintable(refusal));
        ShownMessageBoxes::closeAll();

        p.click(p.control<QCheckBox>("Check9"));      // "R_1"
        QVERIFY(p.clickAfterNextReply(p.c.Command9)); // gather
        QVERIFY(
            waitForWrites(gateway, {"10 11", "10 12", "5 1500", "6 0", "8 17", "10 66", "10 40"}));
        QVERIFY(p.waitForMoreReplies(1));
        QCOMPARE(p.texts(CorrectionFields),
                 QStringList({"1000", "999", "2000", "1998", "3000", "2997"}));
        p.type(p.control<QLineEdit>("Text11"), QStringLiteral("1010"));
        QVERIFY(p.clickAfterNextReply(p.c.Command10)); // correction SAVE
        QVERIFY(p.clickAfterNextReply(p.c.Command11)); // SAVE_ALL
        const QStringList all = {"10 11",   "10 12",   "5 1500",  "6 0",    "8 17",
                                 "10 66",   "10 40",   "11 1010", "12 999", "13 2000",
                                 "14 1998", "15 3000", "16 2997", "10 66",  "10 66"};
        QVERIFY2(waitForWrites(gateway, all), qPrintable(gateway.writes().join(',')));
        QVERIFY(p.waitForMoreReplies(2));
        // pymodbus is no instrument: the DS_H it reports (register 30) does not follow the one
        // written (register 5), and the record's check of the settings SAVE says so.
        const QStringList up = ShownMessageBoxes::textsUp();
        QCOMPARE(up.size(), 1);
        QVERIFY2(up[0].startsWith(QStringLiteral("写入值未生效: settings SAVE")) &&
                     up[0].contains(QStringLiteral("reports DS_H 20000 where 1500 was written")),
                 qPrintable(up[0]));

        // What `tirno --report` writes when the panel closes.
        p.click(p.c.Command3);
        const QTemporaryDir dir;
        QString error;
        QVERIFY2(reports.write(dir.filePath(QStringLiteral("calibration.pdf")), ForeignFiles::Kept,
                               error),
                 qPrintable(error));
        const QJsonObject json = jsonIn(dir.filePath(QStringLiteral("calibration.json")));
        QCOMPARE(json["port"]["device"].toString(), gateway.endpoint());
        QCOMPARE(json["asFound"]["address"].toInt(), 17);
        QCOMPARE(json["asFound"]["values"]["显示值"].toDouble(), 1234.5);
        QCOMPARE(json["asFound"]["values"]["ADD"].toInt(), 17);
        QCOMPARE(json["asLeft"]["values"]["AD_TOTO"].toInt(), 3165524);
        QCOMPARE(json["asLeft"]["values"]["mode"].toInt(), 396);
        const QJsonArray commands = json["commands"].toArray();
        QCOMPARE(commands.size(), 6);
        const QJsonArray saved = commands[2]["writes"].toArray();
        QCOMPARE(saved[2]["field"].toString(), QStringLiteral("BAUD"));
        QCOMPARE(saved[2]["answer"].toString(), QStringLiteral("refused"));
        QCOMPARE(saved[2]["exceptionCode"].toInt(), 2);
        QCOMPARE(saved[3]["answer"].toString(), QStringLiteral("accepted"));
        QCOMPARE(commands[2]["check"]["verdict"].toString(), QStringLiteral("differs"));
        if (framing == static_cast<int>(PymodbusGateway::Framing::ModbusTcp)) {
            QVERIFY(
                traceText.contains(QStringLiteral("WIRE TX 00 01 00 00 00 06 11 03 00 14 00 32")));
        }
        QVERIFY2(!traceText.contains(QStringLiteral("dropped")), qPrintable(traceText));
    }

    void aGatewayThatComesBackIsPolledAgainWithinTwoSeconds_data() {
        QTest::addColumn<int>("framing");
        QTest::newRow("Modbus TCP") << static_cast<int>(PymodbusGateway::Framing::ModbusTcp);
        QTest::newRow("RTU over TCP") << static_cast<int>(PymodbusGateway::Framing::RtuOverTcp);
    }
    void aGatewayThatComesBackIsPolledAgainWithinTwoSeconds() {
        QFETCH(int, framing);
        PymodbusGateway gateway;
        QVERIFY(gateway.start(static_cast<PymodbusGateway::Framing>(framing)));
        const quint16 port = gateway.port();
        QString traceText;
        QTextStream trace(&traceText);
        LivePanel p(gateway.endpoint(), trace, QStringLiteral("17"));
        p.type(p.c.Text30, QStringLiteral("200"));
        p.window.show();
        p.begain();
        QVERIFY(p.waitForInCount(2));

        gateway.stop();
        QTRY_COMPARE_WITH_TIMEOUT(p.window.windowTitle(),
                                  QStringLiteral("TIRNO - %1 lost").arg(gateway.endpoint()), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!ShownMessageBoxes::textsUp().isEmpty(), 5000);
        const QString told = ShownMessageBoxes::textsUp().join('\n');
        QVERIFY2(told.startsWith(QStringLiteral("网络连接已断开: ") + gateway.endpoint()) &&
                     told.contains(QStringLiteral("closed the connection")),
                 qPrintable(told));
        QVERIFY(traceText.contains(QStringLiteral("ERROR port lost ") + gateway.endpoint()));
        // Down a few seconds: the panel's attempts in between are refused, and said once.
        QTest::qWait(3000);
        QCOMPARE(ShownMessageBoxes::textsUp().size(), 1);
        const std::int64_t before = p.window.counters().InCount;

        QVERIFY(gateway.start(static_cast<PymodbusGateway::Framing>(framing), port));
        QElapsedTimer back;
        back.start();
        QVERIFY2(p.waitForInCount(before + 1, 5000), qPrintable(traceText.right(2000)));
        qInfo("polled again %lld ms after the gateway listened again", back.elapsed());
        QVERIFY2(back.elapsed() <= 2000, qPrintable(QString::number(back.elapsed())));
        QCOMPARE(p.window.windowTitle(), QStringLiteral("TIRNO"));
        QVERIFY(p.waitForMoreReplies(2));
    }

    void aConnectionThatCannotBeMadeIsToldWithoutTheWindowWaiting_data() {
        QTest::addColumn<bool>("unanswered");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a host that never answers") << true << "within 5 s";
        QTest::newRow("a port nothing listens on") << false << "connection refused by";
    }
    void aConnectionThatCannotBeMadeIsToldWithoutTheWindowWaiting() {
        QFETCH(bool, unanswered);
        QFETCH(QString, reason);
        UnansweringPort silent;
        const quint16 port = unanswered ? silent.port() : portNothingListensOn();
        const QString endpoint = QStringLiteral("tcp://127.0.0.1:%1").arg(port);
        LivePanel p(endpoint, QStringLiteral("17"));
        p.window.show();
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(50);
        p.begain();
        QTRY_VERIFY_WITH_TIMEOUT(!ShownMessageBoxes::textsUp().isEmpty(), 8000);
        const QString told = ShownMessageBoxes::textsUp().join('\n');
        QVERIFY2(told.startsWith(QStringLiteral("无法连接: ") + endpoint) && told.contains(reason),
                 qPrintable(told));
        QCOMPARE(p.window.windowTitle(), QStringLiteral("TIRNO - %1 lost").arg(endpoint));
        if (unanswered) {
            // The window's event loop went on through the 5 s of the attempt.
            QVERIFY2(ticks >= 60, qPrintable(QString::number(ticks)));
        }
        QCOMPARE(p.window.counters().InCount, 0);
    }

    // socat listens on loopback and joins each connection to tirno-sim's pseudo-terminal: a
    // serial device server in raw TCP mode in front of the simulated instrument.
    void theSimulatorBehindASerialDeviceServer() {
        DemoInstrument instrument;
        QString error;
        const QString device =
            instrument.start(error, {QStringLiteral("--seed"), QStringLiteral("7")},
                             QStringLiteral(TIRNO_SIM_PROGRAM));
        QVERIFY2(!device.isEmpty(), qPrintable(error));
        const quint16 port = portNothingListensOn();
        QProcess socat;
        socat.start(QStringLiteral(SOCAT_PROGRAM),
                    {QStringLiteral("-d"), QStringLiteral("-d"),
                     QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(port),
                     QStringLiteral("FILE:%1,raw,echo=0").arg(device)});
        QString said;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         said += QString::fromLocal8Bit(socat.readAllStandardError());
                         return said.contains(QStringLiteral("listening on"));
                     },
                     5000),
                 qPrintable(said));

        LivePanel p(QStringLiteral("rtuovertcp://127.0.0.1:%1").arg(port));
        p.window.show();
        p.begain();
        QVERIFY(p.waitForInCount(2));
        QCOMPARE(p.texts(SettingsFields).at(3), QStringLiteral("1"));
        QVERIFY(p.clickAfterNextReply(p.c.Command8)); // CLEAR: the simulator tares
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(p.c.Text1->text().toDouble()) < 5.0, 5000);
        p.click(p.c.Command3);
        socat.kill();
        socat.waitForFinished(2000);
    }
};

} // namespace tirno::testing

QTEST_MAIN(tirno::testing::NetworkPanelTests)
#include "network_panel_test.moc"
