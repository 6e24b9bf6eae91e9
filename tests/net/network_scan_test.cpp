// The real `tirno --scan` on a Modbus TCP endpoint, without a display: behind pymodbus, a
// gateway with the instrument at unit 17 that answers exception 0B for every other unit id,
// the search tries the one setting and finds the instrument at unit 17, and names no
// exception of the gateway's as an instrument. A malformed endpoint is a usage error.

#include "pymodbus_gateway.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace tirno::testing {
namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run tirno(const QStringList& arguments) {
    const QTemporaryDir config;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(TIRNO_PROGRAM), arguments);
    if (!program.waitForFinished(120000)) {
        program.kill();
        program.waitForFinished();
    }
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            QString::fromLocal8Bit(program.readAllStandardOutput()),
            QString::fromLocal8Bit(program.readAllStandardError())};
}

} // namespace

class NetworkScanTests : public QObject {
    Q_OBJECT
private slots:
    void theInstrumentIsFoundAtItsUnitIdBehindAModbusTcpGateway() {
        PymodbusGateway gateway;
        QVERIFY(gateway.start(PymodbusGateway::Framing::ModbusTcp));
        const Run run = tirno({QStringLiteral("--scan"), gateway.endpoint()});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(run.out,
                 QStringLiteral("FOUND %1 9600,N,8,1 address 17\n").arg(gateway.endpoint()));
        // One setting only: the gateway's serial side is set on the gateway. 248 unit ids at
        // 349 ms each if nothing answered: 8 characters at 9600 baud (9 ms, rounded up), 20 ms
        // for a fast instrument to turn round, 300 ms for the network and 20 ms of adapter
        // latency.
        QVERIFY2(run.err.startsWith(QStringLiteral("scan: %1: 1 line setting, at each address "
                                                   "255 then 1 to 247; at most 1 min 27 s if "
                                                   "nothing answers\n")
                                        .arg(gateway.endpoint())),
                 qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("scan: 9600,N,8,1: 1 instrument answered")),
                 qPrintable(run.err));
        QVERIFY2(!run.err.contains(QStringLiteral("exception")), qPrintable(run.err));
        QVERIFY2(run.err.contains(
                     QStringLiteral("scan: found 1 instrument on %1").arg(gateway.endpoint())),
                 qPrintable(run.err));
        QCOMPARE(gateway.writes(), QStringList());
    }

    void aMalformedEndpointIsAUsageError() {
        const Run run = tirno({QStringLiteral("--scan"), QStringLiteral("tcp://:502")});
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.err, QStringLiteral("tirno: --scan tcp://:502 names no host\nTry 'tirno "
                                         "--help'.\n"));
    }
};

} // namespace tirno::testing

QTEST_GUILESS_MAIN(tirno::testing::NetworkScanTests)
#include "network_scan_test.moc"
