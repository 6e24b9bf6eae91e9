// How a network endpoint is read from the Port box, --com, --assign and --scan: the kind
// from the scheme, the host, and the port (Modbus TCP's 502 when left out); a serial device
// is no endpoint at all.

#include "link/transport/network_endpoint.h"

#include <QtTest>

namespace tirno::testing {

class NetworkEndpointTests : public QObject {
    Q_OBJECT
private slots:
    void usableEndpoints_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("modbusTcp");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("Modbus TCP, port given")
            << "tcp://192.168.1.20:5020" << true << "192.168.1.20" << 5020;
        QTest::newRow("Modbus TCP, port left out")
            << "tcp://gateway.plant" << true << "gateway.plant" << 502;
        QTest::newRow("RTU over TCP")
            << "rtuovertcp://10.0.0.7:4001" << false << "10.0.0.7" << 4001;
        QTest::newRow("scheme in capitals") << "TCP://10.0.0.7:502" << true << "10.0.0.7" << 502;
        QTest::newRow("IPv6 in brackets") << "tcp://[fe80::1]:1502" << true << "fe80::1" << 1502;
        QTest::newRow("IPv6 without a port") << "tcp://[::1]" << true << "::1" << 502;
        QTest::newRow("a slash at the end") << "tcp://10.0.0.7:502/" << true << "10.0.0.7" << 502;
    }
    void usableEndpoints() {
        QFETCH(QString, device);
        QFETCH(bool, modbusTcp);
        QFETCH(QString, host);
        QFETCH(int, port);
        QVERIFY(isNetworkEndpoint(device));
        QString problem;
        const auto endpoint = parseNetworkEndpoint(device, problem);
        QVERIFY2(endpoint, qPrintable(problem));
        QCOMPARE(endpoint->kind == NetworkEndpoint::Kind::ModbusTcp, modbusTcp);
        QCOMPARE(endpoint->host, host);
        QCOMPARE(static_cast<int>(endpoint->port), port);
        QCOMPARE(networkDelayMs(device), 300);
    }

    void serialDevicesAreNoEndpoints_data() {
        QTest::addColumn<QString>("device");
        QTest::newRow("a device path") << "/dev/ttyUSB0";
        QTest::newRow("a bare name") << "ttyS0";
        QTest::newRow("a by-id link with tcp in its name") << "/dev/serial/by-id/usb-tcp://x";
        QTest::newRow("a Windows port") << "COM3";
    }
    void serialDevicesAreNoEndpoints() {
        QFETCH(QString, device);
        QVERIFY(!isNetworkEndpoint(device));
        QCOMPARE(networkDelayMs(device), 0);
    }

    void unusableEndpoints_data() {
        QTest::addColumn<QString>("device");
        QTest::newRow("no host") << "tcp://";
        QTest::newRow("an empty port") << "tcp://10.0.0.7:";
        QTest::newRow("port 0") << "tcp://10.0.0.7:0";
        QTest::newRow("a port that is no number") << "rtuovertcp://10.0.0.7:modbus";
        QTest::newRow("an unclosed bracket") << "tcp://[::1:502";
        QTest::newRow("RTU over TCP without a port") << "rtuovertcp://10.0.0.7";
    }
    void unusableEndpoints() {
        QFETCH(QString, device);
        QVERIFY(isNetworkEndpoint(device));
        QString problem;
        QVERIFY(!parseNetworkEndpoint(device, problem));
        QVERIFY2(problem.startsWith(device), qPrintable(problem));
    }
};

} // namespace tirno::testing

QTEST_GUILESS_MAIN(tirno::testing::NetworkEndpointTests)
#include "network_endpoint_test.moc"
