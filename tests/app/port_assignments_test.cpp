#include "app/command_line.h"
#include "app/port_commands.h"
#include "link/port_assignments.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using tirno::CommandLine;
using tirno::PortDirectory;

namespace {

constexpr int ProgramMs = 30000;

// "1=/dev/a 3=/dev/b": the entries assigned, in order, for a readable comparison.
QString describe(const std::map<int, QString>& devices) {
    QStringList entries;
    for (const auto& [number, device] : devices) {
        entries << QStringLiteral("%1=%2").arg(number).arg(device);
    }
    return entries.join(QLatin1Char(' '));
}

QString readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool writeAll(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// The real tirno with its configuration directory in `configHome`.
ProgramRun runTirno(const QString& configHome, const QStringList& arguments) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(TIRNO_PROGRAM), arguments);
    if (!program.waitForFinished(ProgramMs) || program.exitStatus() != QProcess::NormalExit) {
        program.kill();
        program.waitForFinished(ProgramMs);
        return {};
    }
    return {program.exitCode(), QString::fromLocal8Bit(program.readAllStandardOutput()),
            QString::fromLocal8Bit(program.readAllStandardError())};
}

} // namespace

class PortAssignmentsTest : public QObject {
    Q_OBJECT
private slots:
    void parsesTheFile_data();
    void parsesTheFile();
    void editsOneEntry_data();
    void editsOneEntry();
    void assignWritesTheFileThatStartUpReads();
    void assignStoresTheStableLink();
    void malformedLinesAreReportedAndSkipped();
    void anUnreadableFileIsReportedOnce();
};

void PortAssignmentsTest::parsesTheFile_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("assigned");
    QTest::addColumn<QList<int>>("problemLines");
    QTest::newRow("empty") << ""
                           << "" << QList<int>{};
    QTest::newRow("one entry per line, comments and blanks skipped")
        << "# adapters\n\nCOM1=/dev/serial/by-id/usb-FTDI-port0\nCOM6=/dev/ttyS5\n"
        << "1=/dev/serial/by-id/usb-FTDI-port0 6=/dev/ttyS5" << QList<int>{};
    QTest::newRow("blanks around key and device, lower case, no final newline")
        << "  com2 =  /dev/ttyUSB1  "
        << "2=/dev/ttyUSB1" << QList<int>{};
    QTest::newRow("the later line of an entry counts") << "COM3=/dev/ttyUSB0\nCOM3=/dev/ttyUSB1\n"
                                                       << "3=/dev/ttyUSB1" << QList<int>{};
    QTest::newRow("malformed lines named, the rest kept")
        << "COM1=/dev/ttyUSB0\nCOM7=/dev/ttyUSB1\nCOM2\nCOM0=/dev/x\nPORT4=/dev/x\nCOM5=\n"
           "COMx=/dev/y\nCOM4=/dev/ttyACM0\n"
        << "1=/dev/ttyUSB0 4=/dev/ttyACM0" << QList<int>{2, 3, 4, 5, 6, 7};
    QTest::newRow("Windows line ends") << "COM1=COM7\r\nCOM2=COM8\r\n"
                                       << "1=COM7 2=COM8" << QList<int>{};
}

void PortAssignmentsTest::parsesTheFile() {
    QFETCH(QString, text);
    QFETCH(QString, assigned);
    QFETCH(QList<int>, problemLines);
    const tirno::PortAssignments parsed = tirno::parsePortAssignments(text);
    QCOMPARE(describe(parsed.devices), assigned);
    QList<int> lines;
    for (const auto& problem : parsed.problems) {
        lines << problem.line;
    }
    QCOMPARE(lines, problemLines);
}

void PortAssignmentsTest::editsOneEntry_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("after");
    QTest::newRow("first entry of an empty file") << "" << 1 << "/dev/ttyUSB0"
                                                  << "COM1=/dev/ttyUSB0\n";
    QTest::newRow("replaced in place, comments and other entries kept")
        << "# mine\nCOM1=/dev/a\nCOM2=/dev/b\n"
        << 1 << "/dev/c"
        << "# mine\nCOM1=/dev/c\nCOM2=/dev/b\n";
    QTest::newRow("appended behind a file without final newline") << "COM1=/dev/a" << 4 << "/dev/d"
                                                                  << "COM1=/dev/a\nCOM4=/dev/d\n";
    QTest::newRow("duplicates folded into the first") << "COM2=/dev/a\nCOM1=/dev/x\nCOM2=/dev/b\n"
                                                      << 2 << "/dev/c"
                                                      << "COM2=/dev/c\nCOM1=/dev/x\n";
    QTest::newRow("removed, a malformed line left for its owner")
        << "COM9=/dev/z\nCOM3=/dev/a\ncom3 = /dev/b\n"
        << 3 << ""
        << "COM9=/dev/z\n";
    QTest::newRow("removing an absent entry changes nothing") << "COM1=/dev/a\n"
                                                              << 2 << ""
                                                              << "COM1=/dev/a\n";
}

void PortAssignmentsTest::editsOneEntry() {
    QFETCH(QString, before);
    QFETCH(int, number);
    QFETCH(QString, device);
    QFETCH(QString, after);
    QCOMPARE(tirno::withPortAssignment(before, number, device), after);
}

void PortAssignmentsTest::assignWritesTheFileThatStartUpReads() {
    QTemporaryDir configHome;
    QVERIFY(configHome.isValid());
    const QString file = configHome.filePath(QStringLiteral("tirno/ports.conf"));

    const ProgramRun first =
        runTirno(configHome.path(), {QStringLiteral("--assign"), QStringLiteral("2=/dev/ttyUSB9"),
                                     QStringLiteral("--assign"), QStringLiteral("5=/dev/ttyS0")});
    QCOMPARE(first.exitCode, 0);
    QCOMPARE(first.err, QString());
    QVERIFY2(first.out.startsWith(QStringLiteral("COM2=/dev/ttyUSB9 (not present now) stored in "
                                                 "%1\nCOM5=/dev/ttyS0")
                                      .arg(file)),
             qPrintable(first.out));

    const ProgramRun second =
        runTirno(configHome.path(), {QStringLiteral("--assign"), QStringLiteral("3=/dev/ttyACM0"),
                                     QStringLiteral("--unassign"), QStringLiteral("5")});
    QCOMPARE(second.exitCode, 0);
    QVERIFY2(second.out.endsWith(QStringLiteral("COM5 unassigned in %1\n").arg(file)),
             qPrintable(second.out));
    QCOMPARE(describe(tirno::parsePortAssignments(readAll(file)).devices),
             QStringLiteral("2=/dev/ttyUSB9 3=/dev/ttyACM0"));

    CommandLine options;
    options.comMappings = {{3, QStringLiteral("/tmp/tirno-a")}};
    const PortDirectory ports = tirno::startupPortDirectory(options, file);
    QCOMPARE(ports.deviceFor(1), PortDirectory().deviceFor(1));
    QCOMPARE(ports.deviceFor(2), QStringLiteral("/dev/ttyUSB9"));
    QCOMPARE(ports.deviceFor(3), QStringLiteral("/tmp/tirno-a")); // --com wins for this run
    QCOMPARE(ports.deviceFor(5), PortDirectory().deviceFor(5));
}

void PortAssignmentsTest::assignStoresTheStableLink() {
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString device = root.filePath(QStringLiteral("ttyUSB0"));
    QVERIFY(writeAll(device, {}));
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("by-id")));
    const QString link = root.filePath(QStringLiteral("by-id/usb-FTDI_A50285BI-port0"));
    QVERIFY(QFile::link(device, link));
    const QString file = root.filePath(QStringLiteral("config/tirno/ports.conf"));

    CommandLine options;
    options.assignments = {{1, device}, {2, link}, {3, root.filePath(QStringLiteral("ttyS0"))}};
    QCOMPARE(tirno::runPortCommands(options, file, root.filePath(QStringLiteral("by-id"))), 0);
    QCOMPARE(describe(tirno::parsePortAssignments(readAll(file)).devices),
             QStringLiteral("1=%1 2=%1 3=%2").arg(link, root.filePath(QStringLiteral("ttyS0"))));
}

void PortAssignmentsTest::malformedLinesAreReportedAndSkipped() {
    QTemporaryDir configHome;
    QVERIFY(configHome.isValid());
    QVERIFY(QDir(configHome.path()).mkdir(QStringLiteral("tirno")));
    const QString file = configHome.filePath(QStringLiteral("tirno/ports.conf"));
    QVERIFY(writeAll(file, "COM1=/dev/ttyUSB4\nCOM8=/dev/ttyUSB0\n# fine\nttyUSB1\nCOM2=/dev/x\n"));

    PortDirectory ports;
    const QStringList complaints = tirno::loadPortAssignments(file, ports);
    QCOMPARE(complaints,
             QStringList({QStringLiteral("%1:2: expected COMN=DEVICE with N from 1 to 6, not "
                                         "'COM8=/dev/ttyUSB0'; line ignored")
                              .arg(file),
                          QStringLiteral("%1:4: expected COMN=DEVICE with N from 1 to 6, not "
                                         "'ttyUSB1'; line ignored")
                              .arg(file)}));
    QCOMPARE(ports.deviceFor(1), QStringLiteral("/dev/ttyUSB4"));
    QCOMPARE(ports.deviceFor(2), QStringLiteral("/dev/x"));

    // The real program says the same, one line each, and goes on.
    const ProgramRun listing = runTirno(configHome.path(), {QStringLiteral("--list-ports")});
    QCOMPARE(listing.exitCode, 0);
    QCOMPARE(listing.err, QStringLiteral("tirno: ") + complaints.join(QStringLiteral("\ntirno: ")) +
                              QLatin1Char('\n'));
}

void PortAssignmentsTest::anUnreadableFileIsReportedOnce() {
    QTemporaryDir configHome;
    QVERIFY(configHome.isValid());
    // A directory where the file belongs cannot be read even by root.
    const QString file = configHome.filePath(QStringLiteral("tirno/ports.conf"));
    QVERIFY(QDir().mkpath(file));

    PortDirectory ports;
    const QStringList complaints = tirno::loadPortAssignments(file, ports);
    QCOMPARE(complaints.size(), 1);
    QVERIFY2(complaints.first().startsWith(QStringLiteral("cannot read %1: ").arg(file)),
             qPrintable(complaints.first()));
    QCOMPARE(ports.deviceFor(1), PortDirectory().deviceFor(1));

    const ProgramRun assign =
        runTirno(configHome.path(), {QStringLiteral("--assign"), QStringLiteral("1=/dev/ttyUSB0")});
    QCOMPARE(assign.exitCode, 1);
    QVERIFY2(assign.err.startsWith(QStringLiteral("tirno: cannot write %1: ").arg(file)),
             qPrintable(assign.err));
    QCOMPARE(assign.err.count(QLatin1Char('\n')), 1);
}

QTEST_GUILESS_MAIN(PortAssignmentsTest)
#include "port_assignments_test.moc"
