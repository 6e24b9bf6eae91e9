// The facility over the network, on loopback: pymodbus as a Modbus TCP gateway and as a
// serial device server passing RTU frames over TCP answers the panel's poll with the same
// RTU frame; a port nothing listens on, a host that never answers the connection, a server
// that closes in the middle of a reply and one that never answers each end as the
// technician is told; a Modbus TCP answer to another transaction or another unit is no
// answer. Connecting never holds the event loop.

#include "fixtures/hex.h"
#include "link/line/qt_comm_facility.h"
#include "pymodbus_gateway.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tirno::testing {
namespace {

// The panel's poll of address 17 and pymodbus's RTU answer to it from the gateway's
// registers (display value 1234.5, AD_TOTO 3165524, ..., ADD 17, mode 396).
const char* const PollOf17 = "11 03 00 14 00 32 86 8B";
const char* const ReplyStart = "11 03 64 00 00 30 39 00 30 4D 54 00 00 0D 0D 00 00 00 76 00 03 "
                               "00 11 4E 20 00 00 00 00 00 00 00 32 01 8C";

QString hexOf(const std::vector<std::uint8_t>& bytes) {
    QStringList pairs;
    for (const std::uint8_t byte : bytes) {
        pairs << QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    }
    return pairs.join(' ');
}

// The facility configured as "Begain" configures it, with every event it raises kept.
struct Facility {
    explicit Facility(const QString& device) {
        comm.setCommPort(device);
        comm.setSettings(QStringLiteral("9600,N,8,1"));
        comm.setInputLen(200);
        comm.setRThreshold(105);
        comm.setInBufferSize(1024);
        comm.setOutBufferSize(1024);
        QObject::connect(&comm, &CommFacility::onComm, [this] {
            events << comm.commEvent();
            if (comm.commEvent() == CommEvent::Receive) {
                inputs.push_back(comm.input());
            }
            comm.setInBufferCount(0);
        });
        QObject::connect(&comm, &CommFacility::wire, [this](const QString& text) { wire << text; });
        QObject::connect(&comm, &CommFacility::discarded,
                         [this](const ReceivedFrame& frame) { discarded.push_back(frame.bytes); });
    }
    bool lost() const { return events.contains(CommEvent::PortLost); }

    QtCommFacility comm;
    QList<CommEvent> events;
    std::vector<std::vector<std::uint8_t>> inputs;
    std::vector<std::vector<std::uint8_t>> discarded;
    QStringList wire;
};

// A server of the test's own on loopback that does what `onRequest` says with each request.
struct ScriptedServer {
    explicit ScriptedServer(std::function<void(QTcpSocket&, const QByteArray&)> onRequest)
        : respond(std::move(onRequest)) {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            QTcpSocket* peer = server.nextPendingConnection();
            QObject::connect(peer, &QTcpSocket::readyRead,
                             [this, peer] { respond(*peer, peer->readAll()); });
        });
    }
    QString endpoint(const char* scheme) const {
        return QStringLiteral("%1://127.0.0.1:%2")
            .arg(QLatin1String(scheme))
            .arg(server.serverPort());
    }
    QTcpServer server;
    std::function<void(QTcpSocket&, const QByteArray&)> respond;
};

QByteArray fromHexBytes(const char* text) {
    const auto bytes = fromHex(text);
    return {reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())};
}

// pymodbus's Modbus TCP answer to transaction 1 at unit 17 with display value 1234.5, BAUD 3
// and ADD 17, and nothing else in the block.
QByteArray mbapReply(std::uint16_t transaction, std::uint8_t unit) {
    QByteArray unitBytes = fromHexBytes("00 01 00 00 00 67 11 03 64 00 00 30 39");
    unitBytes.append(QByteArray(16, '\0'));
    unitBytes.append(fromHexBytes("00 03 00 11"));
    unitBytes.append(QByteArray(100 - 24, '\0'));
    unitBytes[0] = static_cast<char>(transaction >> 8);
    unitBytes[1] = static_cast<char>(transaction & 0xFF);
    unitBytes[6] = static_cast<char>(unit);
    return unitBytes;
}

} // namespace

class NetworkFacilityTests : public QObject {
    Q_OBJECT
private slots:
    void aPollIsAnsweredWithTheSameRtuFrameOverEitherKind() {
        PymodbusGateway modbusTcp;
        PymodbusGateway rtuOverTcp;
        QVERIFY(modbusTcp.start(PymodbusGateway::Framing::ModbusTcp));
        QVERIFY(rtuOverTcp.start(PymodbusGateway::Framing::RtuOverTcp));
        std::vector<std::vector<std::uint8_t>> replies;
        for (PymodbusGateway* gateway : {&modbusTcp, &rtuOverTcp}) {
            Facility f(gateway->endpoint());
            f.comm.setPortOpen(true);
            // The port reads open at once; the poll waits for the connection.
            QVERIFY(f.comm.portOpen());
            QVERIFY(f.comm.portConnecting());
            QVERIFY(f.comm.output(fromHex(PollOf17)));
            QTRY_COMPARE_WITH_TIMEOUT(f.inputs.size(), std::size_t{1}, 5000);
            QVERIFY(!f.comm.portConnecting());
            replies.push_back(f.inputs.front());
            QCOMPARE(f.events, QList<CommEvent>{CommEvent::Receive});
            f.comm.setPortOpen(false);
        }
        // pymodbus computed the CRC of the RTU over TCP reply; the Modbus TCP one is the
        // panel's own translation.
        QCOMPARE(replies[0].size(), std::size_t{105});
        QCOMPARE(hexOf(replies[0]).left(qstrlen(ReplyStart)), QString::fromLatin1(ReplyStart));
        QCOMPARE(hexOf(replies[0]), hexOf(replies[1]));
    }

    void modbusTcpTellsTheTraceWhatWentOnTheWire() {
        PymodbusGateway gateway;
        QVERIFY(gateway.start(PymodbusGateway::Framing::ModbusTcp));
        Facility f(gateway.endpoint());
        f.comm.setPortOpen(true);
        QVERIFY(f.comm.output(fromHex(PollOf17)));
        QTRY_COMPARE_WITH_TIMEOUT(f.inputs.size(), std::size_t{1}, 5000);
        QCOMPARE(f.wire.size(), 2);
        QCOMPARE(f.wire[0], QStringLiteral("TX 00 01 00 00 00 06 11 03 00 14 00 32"));
        QVERIFY2(f.wire[1].startsWith(QStringLiteral("RX 00 01 00 00 00 67 11 03 64 00 00 30 39")),
                 qPrintable(f.wire[1]));
    }

    void anAnswerToAnotherTransactionOrUnitIsNoAnswer() {
        ScriptedServer server([](QTcpSocket& peer, const QByteArray&) {
            peer.write(mbapReply(2, 17)); // a transaction never sent
            peer.write(mbapReply(1, 18)); // the right transaction from another unit
            peer.write(mbapReply(1, 17));
        });
        Facility f(server.endpoint("tcp"));
        f.comm.setPortOpen(true);
        QVERIFY(f.comm.output(fromHex(PollOf17)));
        QTRY_COMPARE_WITH_TIMEOUT(f.inputs.size(), std::size_t{1}, 5000);
        QTest::qWait(200);
        QCOMPARE(f.inputs.size(), std::size_t{1});
        QCOMPARE(hexOf(f.inputs[0]).left(20), QStringLiteral("11 03 64 00 00 30 39"));
        QCOMPARE(f.wire.filter(QStringLiteral("dropped")).size(), 2);
        QVERIFY2(
            f.wire[1].contains(QStringLiteral("transaction 2 from unit 17 answers no request")),
            qPrintable(f.wire.join('\n')));
        QVERIFY2(
            f.wire[2].contains(QStringLiteral("transaction 1 from unit 18 answers no request")),
            qPrintable(f.wire.join('\n')));
    }

    void aServerThatClosesInTheMiddleOfAReplyIsALostConnection_data() {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QByteArray>("firstPart");
        QTest::addColumn<int>("bytesDiscarded");
        // A serial device server passes on what its line gave: the panel holds the start of
        // the reply, and throws it away with the connection.
        QTest::newRow("RTU over TCP") << "rtuovertcp" << fromHexBytes(ReplyStart) << 35;
        // A Modbus TCP unit is turned into a frame only whole: nothing of it reaches the panel.
        QTest::newRow("Modbus TCP") << "tcp" << mbapReply(1, 17).left(40) << 0;
    }
    void aServerThatClosesInTheMiddleOfAReplyIsALostConnection() {
        QFETCH(QString, scheme);
        QFETCH(QByteArray, firstPart);
        QFETCH(int, bytesDiscarded);
        ScriptedServer server([&](QTcpSocket& peer, const QByteArray&) {
            peer.write(firstPart);
            peer.flush();
            peer.disconnectFromHost();
        });
        Facility f(server.endpoint(qPrintable(scheme)));
        f.comm.setPortOpen(true);
        QVERIFY(f.comm.output(fromHex(PollOf17)));
        QTRY_VERIFY_WITH_TIMEOUT(f.lost(), 5000);
        QVERIFY(!f.comm.portOpen());
        QCOMPARE(f.comm.lastError(), PortError::ConnectionLost);
        QCOMPARE(
            f.comm.lastErrorText(),
            QStringLiteral("127.0.0.1:%1 closed the connection").arg(server.server.serverPort()));
        QVERIFY(f.inputs.empty());
        std::size_t discarded = 0;
        for (const auto& frame : f.discarded) {
            discarded += frame.size();
        }
        QCOMPARE(discarded, static_cast<std::size_t>(bytesDiscarded));
    }

    void aServerThatNeverAnswersKeepsTheConnection() {
        ScriptedServer server([](QTcpSocket&, const QByteArray&) {});
        Facility f(server.endpoint("rtuovertcp"));
        f.comm.setPortOpen(true);
        QVERIFY(f.comm.output(fromHex(PollOf17)));
        QTest::qWait(1000);
        QVERIFY(f.events.isEmpty());
        QVERIFY(f.comm.portOpen());
        QVERIFY(!f.comm.portConnecting());
        QVERIFY(!f.comm.line().heardSinceRequest());
    }

    void aPortNothingListensOnIsRefused() {
        quint16 port = 0;
        {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            port = closed.serverPort();
        }
        Facility f(QStringLiteral("tcp://127.0.0.1:%1").arg(port));
        f.comm.setPortOpen(true);
        QVERIFY(f.comm.portOpen());
        QTRY_VERIFY_WITH_TIMEOUT(f.lost(), 5000);
        QVERIFY(!f.comm.portOpen());
        QCOMPARE(f.comm.lastError(), PortError::ConnectionRefused);
        QCOMPARE(f.comm.lastErrorText(),
                 QStringLiteral("connection refused by 127.0.0.1:%1: nothing listens on port %1 "
                                "there (or a firewall refuses it)")
                     .arg(port));
    }

    // A listening socket whose queue of connections is full lets the system drop every
    // further SYN unanswered, as a host that is not there does.
    void aHostThatNeverAnswersTimesOutWhileTheEventLoopRuns() {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        QCOMPARE(::listen(listener, 0), 0);
        socklen_t length = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        const quint16 port = ntohs(address.sin_port);
        QTcpSocket filler;
        filler.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(filler.waitForConnected(2000));

        Facility f(QStringLiteral("rtuovertcp://127.0.0.1:%1").arg(port));
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(50);
        QElapsedTimer waited;
        waited.start();
        f.comm.setPortOpen(true);
        QVERIFY(f.comm.portConnecting());
        QTRY_VERIFY_WITH_TIMEOUT(f.lost(), 8000);
        QCOMPARE(f.comm.lastError(), PortError::ConnectTimedOut);
        QCOMPARE(f.comm.lastErrorText(),
                 QStringLiteral("no answer from 127.0.0.1:%1 within 5 s: no such host on the "
                                "network, or a firewall drops the connection")
                     .arg(port));
        // The event loop went on all the while: a 50 ms timer fired through the 5 s.
        QVERIFY2(waited.elapsed() >= 4900, qPrintable(QString::number(waited.elapsed())));
        QVERIFY2(ticks >= 60, qPrintable(QString::number(ticks)));
        ::close(listener);
    }

    void anEndpointWithoutAHostOrPortIsRefusedAtOnce_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no host") << "tcp://:502"
                                 << "tcp://:502 names no host";
        QTest::newRow("port out of range")
            << "tcp://gateway:70000"
            << "tcp://gateway:70000: the port 70000 is no number from 1 "
               "to 65535";
        QTest::newRow("RTU over TCP without a port")
            << "rtuovertcp://10.0.0.5"
            << "rtuovertcp://10.0.0.5 names no port: a serial device server has no standard one, "
               "give the port of its raw TCP mode";
        QTest::newRow("a path after the port") << "tcp://10.0.0.5:502/x"
                                               << "tcp://10.0.0.5:502/x: write the endpoint as "
                                                  "SCHEME://HOST:PORT";
    }
    void anEndpointWithoutAHostOrPortIsRefusedAtOnce() {
        QFETCH(QString, device);
        QFETCH(QString, reason);
        Facility f(device);
        f.comm.setPortOpen(true);
        QVERIFY(!f.comm.portOpen());
        QCOMPARE(f.comm.lastError(), PortError::BadEndpoint);
        QCOMPARE(f.comm.lastErrorText(), reason);
    }
};

} // namespace tirno::testing

QTEST_GUILESS_MAIN(tirno::testing::NetworkFacilityTests)
#include "network_facility_test.moc"
