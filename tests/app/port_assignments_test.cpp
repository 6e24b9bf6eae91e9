#include "app/command_line.h"
#include "app/port_commands.h"
#include "link/ports/port_assignments.h"
#include "link/pseudo_terminal.h"
#include "support/x_display.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using tirno::CommandLine;
using tirno::PortDirectory;
using tirno::test::PseudoTerminal;

namespace {

// Bounds each wait on the child process, the one for its end and the one after a kill, so a
// program that hangs fails its test after 30 seconds instead of blocking the suite.
constexpr int ProgramMs = 30000;

// "1=/dev/a 3=/dev/b": the entries assigned, in order, for a readable comparison.
QString describe(const std::map<int, QString>& devices) {
    // A std::map is walked in ascending key order, so the text is sorted by entry number whatever
    // the order of lines in the file: COM6 written before COM1 still gives "1=... 6=...". No
    // entries give an empty string.
    QStringList entries;
    for (const auto& [number, device] : devices) {
        // The device is filled in last, so a percent sign in its name is not taken for a place
        // marker.
        entries << QStringLiteral("%1=%2").arg(number).arg(device);
    }
    return entries.join(QLatin1Char(' '));
}

// A file that cannot be opened reads as an empty string, just like an empty file; a caller that
// expects text or entries then fails in its comparison.
QString readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// True only if the whole text was accepted: write() gives -1 on error, which never equals a size.
// The parent directory must exist already, which is why callers make "tirno" first. The file
// closes on return, so a program started next can read it.
bool writeAll(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// The result of one run. An exit code of -1 means there was no normal end; the tests expect 0 or
// 1, so a program that failed to start, crashed or ran out of time cannot pass.
struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// The real tirno with its configuration directory in `configHome`, started in
// `workingDirectory` and with its HOME at `home` when they are given.
ProgramRun runTirno(const QString& configHome, const QStringList& arguments,
                    const QString& workingDirectory = {}, const QString& home = {}) {
    QProcess program;
    program.setWorkingDirectory(workingDirectory);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    if (!home.isEmpty()) {
        environment.insert(QStringLiteral("HOME"), home);
    }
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
    void assignStoresAnAbsolutePath();
    void assignRefusesWhatCannotBeASerialPort_data();
    void assignRefusesWhatCannotBeASerialPort();
    void unassignOfAnEntryWithoutAssignmentSaysSo();
    void listPortsShowsEveryAssignedEntry();
    void malformedLinesAreReportedAndSkipped();
    void anUnreadableFileIsReportedOnce();
    void aRelativeConfigHomeIsIgnored();
    void linesThatCannotBeUsedReachTheWindow();
};

// Columns: the text of the file, the entries expected in the form describe gives, and the line
// numbers, counted from 1, that must be reported as problems.
void PortAssignmentsTest::parsesTheFile_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("assigned");
    QTest::addColumn<QList<int>>("problemLines");
    QTest::newRow("empty") << ""
                           << "" << QList<int>{};
    QTest::newRow("one entry per line, comments and blanks skipped")
        << "# adapters\n\nCOM1=/dev/serial/by-id/usb-FTDI-port0\nCOM6=/dev/ttyS5\n"
        << "1=/dev/serial/by-id/usb-FTDI-port0 6=/dev/ttyS5" << QList<int>{};
    // The key is matched without regard to case and blanks are trimmed on both sides, so "  com2 =
    // /dev/ttyUSB1  " becomes entry 2 with exactly "/dev/ttyUSB1".
    QTest::newRow("blanks around key and device, lower case, no final newline")
        << "  com2 =  /dev/ttyUSB1  "
        << "2=/dev/ttyUSB1" << QList<int>{};
    // A repeated entry is not a problem: the last value wins and no line is reported.
    QTest::newRow("the later line of an entry counts") << "COM3=/dev/ttyUSB0\nCOM3=/dev/ttyUSB1\n"
                                                       << "3=/dev/ttyUSB1" << QList<int>{};
    QTest::newRow("malformed lines named, the rest kept")
        << "COM1=/dev/ttyUSB0\nCOM7=/dev/ttyUSB1\nCOM2\nCOM0=/dev/x\nPORT4=/dev/x\nCOM5=\n"
           "COMx=/dev/y\nCOM4=/dev/ttyACM0\n"
        << "1=/dev/ttyUSB0 4=/dev/ttyACM0" << QList<int>{2, 3, 4, 5, 6, 7};
    // The carriage return must not stay on the device name, where it would name a device that does
    // not exist. The names here also show that the parser takes a device as plain text and does
    // not look for it.
    QTest::newRow("Windows line ends") << "COM1=COM7\r\nCOM2=COM8\r\n"
                                       << "1=COM7 2=COM8" << QList<int>{};
}

void PortAssignmentsTest::parsesTheFile() {
    QFETCH(QString, text);
    QFETCH(QString, assigned);
    QFETCH(QList<int>, problemLines);
    const tirno::PortAssignments parsed = tirno::parsePortAssignments(text);
    QCOMPARE(describe(parsed.devices), assigned);
    // Only the line numbers are compared here; the wording of the complaints is checked in
    // malformedLinesAreReportedAndSkipped.
    QList<int> lines;
    for (const auto& problem : parsed.problems) {
        lines << problem.line;
    }
    QCOMPARE(lines, problemLines);
}

// An empty device asks for the entry to be removed; any other value sets it. The whole text is
// compared, so comments, order and line ends count too.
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
    // The missing newline has to be added before the new line, or the two would run together as
    // "COM1=/dev/aCOM4=/dev/d".
    QTest::newRow("appended behind a file without final newline") << "COM1=/dev/a" << 4 << "/dev/d"
                                                                  << "COM1=/dev/a\nCOM4=/dev/d\n";
    // The first COM2 line takes the new device and the third line goes. If it stayed, reading the
    // file would give /dev/b, since the later line of an entry counts.
    QTest::newRow("duplicates folded into the first") << "COM2=/dev/a\nCOM1=/dev/x\nCOM2=/dev/b\n"
                                                      << 2 << "/dev/c"
                                                      << "COM2=/dev/c\nCOM1=/dev/x\n";
    // Removal takes out each line that reads as COM3, including the one in lower case with blanks;
    // leaving one would keep the entry assigned. COM9 is no valid entry, so its line is not
    // touched.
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
    const PseudoTerminal first, second, third;
    QVERIFY(first.isValid() && second.isValid() && third.isValid());

    const ProgramRun assigned = runTirno(
        configHome.path(), {QStringLiteral("--assign"), QStringLiteral("2=") + first.slavePath(),
                            QStringLiteral("--assign"), QStringLiteral("5=") + second.slavePath()});
    QCOMPARE(assigned.exitCode, 0);
    QCOMPARE(assigned.err, QString());
    QCOMPARE(assigned.out, QStringLiteral("COM2=%1 stored in %3\nCOM5=%2 stored in %3\n")
                               .arg(first.slavePath(), second.slavePath(), file));

    const ProgramRun changed = runTirno(
        configHome.path(), {QStringLiteral("--assign"), QStringLiteral("3=") + third.slavePath(),
                            QStringLiteral("--unassign"), QStringLiteral("5")});
    QCOMPARE(changed.exitCode, 0);
    QVERIFY2(changed.out.endsWith(QStringLiteral("COM5 unassigned in %1\n").arg(file)),
             qPrintable(changed.out));
    QCOMPARE(describe(tirno::parsePortAssignments(readAll(file)).devices),
             QStringLiteral("2=%1 3=%2").arg(first.slavePath(), third.slavePath()));

    CommandLine options;
    options.comMappings = {{3, QStringLiteral("/tmp/tirno-a")}};
    QStringList complaints;
    const PortDirectory ports = tirno::startupPortDirectory(options, file, complaints);
    QCOMPARE(complaints, QStringList());
    QCOMPARE(ports.deviceFor(1), PortDirectory().deviceFor(1));
    QCOMPARE(ports.deviceFor(2), first.slavePath());
    QCOMPARE(ports.deviceFor(3), QStringLiteral("/tmp/tirno-a")); // --com wins for this run
    QCOMPARE(ports.deviceFor(5), PortDirectory().deviceFor(5));
}

// A pseudo-terminal stands in for the adapter; the by-id directory is one of the test's own.
void PortAssignmentsTest::assignStoresTheStableLink() {
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const PseudoTerminal adapter;
    QVERIFY(adapter.isValid());
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("by-id")));
    // A by-id link carries the adapter's identity, while the kernel's device name can change when
    // adapters are plugged in again in another order. That is why the link is what should be
    // stored.
    const QString link = root.filePath(QStringLiteral("by-id/usb-FTDI_A50285BI-port0"));
    QVERIFY(QFile::link(adapter.slavePath(), link));
    // A second link outside by-id, which must not be stored although it is the path given.
    const QString other = root.filePath(QStringLiteral("adapter"));
    QVERIFY(QFile::link(adapter.slavePath(), other));
    const QString file = root.filePath(QStringLiteral("config/tirno/ports.conf"));

    // Called in-process because the by-id directory can then be passed in. The same device is
    // given as its own path, as the by-id link and through the other link; all three must be
    // stored as the by-id link.
    CommandLine options;
    options.assignments = {{1, adapter.slavePath()}, {2, link}, {3, other}};
    QCOMPARE(tirno::runPortCommands(options, file, root.filePath(QStringLiteral("by-id"))), 0);
    QCOMPARE(describe(tirno::parsePortAssignments(readAll(file)).devices),
             QStringLiteral("1=%1 2=%1 3=%1").arg(link));
}

// The file is read wherever the panel is started from.
void PortAssignmentsTest::assignStoresAnAbsolutePath() {
    QTemporaryDir configHome;
    QVERIFY(configHome.isValid());
    const PseudoTerminal adapter;
    QVERIFY(adapter.isValid());
    QVERIFY(QDir(configHome.path()).mkdir(QStringLiteral("links")));
    QVERIFY(QFile::link(adapter.slavePath(), configHome.filePath(QStringLiteral("links/sim"))));
    const QString file = configHome.filePath(QStringLiteral("tirno/ports.conf"));

    // The child starts in configHome, so "links/sim" is found from there. Stored as given, it
    // would point somewhere else once the panel is started from another directory.
    const ProgramRun run =
        runTirno(configHome.path(), {QStringLiteral("--assign"), QStringLiteral("1=links/sim")},
                 configHome.path());
    QCOMPARE(run.exitCode, 0);
    // The path is made absolute but the link is not followed: the link itself is stored, and "(now
    // ...)" in the output tells the device it leads to at the moment.
    const QString absolute = configHome.filePath(QStringLiteral("links/sim"));
    QCOMPARE(
        run.out,
        QStringLiteral("COM1=%1 (now %2) stored in %3\n").arg(absolute, adapter.slavePath(), file));
    QCOMPARE(describe(tirno::parsePortAssignments(readAll(file)).devices),
             QStringLiteral("1=") + absolute);
}

void PortAssignmentsTest::assignRefusesWhatCannotBeASerialPort_data() {
    QTest::addColumn<QString>("device"); // %1 is a directory of the test's own
    QTest::addColumn<QString>("reason"); // after "tirno: --assign 1=DEVICE: "
    QTest::newRow("a directory") << "%1"
                                 << "%1 is not a serial port: it is a directory";
    QTest::newRow("a regular file") << "%1/file"
                                    << "%1/file is not a serial port: it is a regular file";
    // /dev/null is a character device like a serial port, so a check of the file type alone would
    // let it through; the lack of line settings is what gives it away.
    QTest::newRow("/dev/null") << "/dev/null"
                               << "/dev/null is not a serial port: it is a device without "
                                  "line settings";
    // The check follows the link to its target, yet the message names the path the user typed.
    QTest::newRow("a link to /dev/null") << "%1/null-link"
                                         << "%1/null-link is not a serial port: it is a device "
                                            "without line settings";
    QTest::newRow("a missing path") << "%1/ttyUSB9"
                                    << "%1/ttyUSB9 does not exist (plug the "
                                       "adapter in first; tirno --list-ports "
                                       "shows the serial ports found)";
    // Only the start of the message is compared, so this row leaves open what comes after these
    // words.
    QTest::newRow("a link to nothing") << "%1/by-id-gone"
                                       << "%1/by-id-gone does not exist";
}

// Nothing is stored, not even the good assignment given beside the bad one.
void PortAssignmentsTest::assignRefusesWhatCannotBeASerialPort() {
    QFETCH(QString, device);
    QFETCH(QString, reason);
    QTemporaryDir configHome;
    QVERIFY(configHome.isValid());
    QVERIFY(writeAll(configHome.filePath(QStringLiteral("file")), "COM1=/dev/ttyUSB0\n"));
    QVERIFY(
        QFile::link(QStringLiteral("/dev/null"), configHome.filePath(QStringLiteral("null-link"))));
    // A symbolic link can be made without its target; "gone" is never created, so this one leads
    // nowhere.
    QVERIFY(QFile::link(configHome.filePath(QStringLiteral("gone")),
                        configHome.filePath(QStringLiteral("by-id-gone"))));
    const PseudoTerminal adapter;
    QVERIFY(adapter.isValid());
    // The directory differs from row to row, so the marker can be filled in only now. QFETCH gave
    // local copies, and the table itself keeps its "%1".
    device.replace(QStringLiteral("%1"), configHome.path());
    reason.replace(QStringLiteral("%1"), configHome.path());

    // The good assignment comes first on purpose: a program that stored each one as it went would
    // already have written the file before it met the bad one.
    const ProgramRun run = runTirno(
        configHome.path(), {QStringLiteral("--assign"), QStringLiteral("2=") + adapter.slavePath(),
                            QStringLiteral("--assign"), QStringLiteral("1=") + device});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString());
    // Exactly one line on standard error, so the good assignment draws no message of its own.
    QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
    QVERIFY2(run.err.startsWith(QStringLiteral("tirno: --assign 1=%1: %2").arg(device, reason)),
             qPrintable(run.err));
    QVERIFY(!QFile::exists(configHome.filePath(QStringLiteral("tirno/ports.conf"))));
}

void PortAssignmentsTest::unassignOfAnEntryWithoutAssignmentSaysSo() {
    QTemporaryDir configHome;
    QVERIFY(configHome.isValid());
    QVERIFY(QDir(configHome.path()).mkdir(QStringLiteral("tirno")));
    const QString file = configHome.filePath(QStringLiteral("tirno/ports.conf"));
    const QByteArray text = "# mine\nCOM1=/dev/ttyUSB0\n";
    QVERIFY(writeAll(file, text));

    // Removing an entry that is not there is no error: the run says so, goes on to the next option
    // and still ends with 0.
    const ProgramRun run =
        runTirno(configHome.path(), {QStringLiteral("--unassign"), QStringLiteral("2"),
                                     QStringLiteral("--unassign"), QStringLiteral("1")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("COM2 has no assignment in %1: nothing removed\n"
                                     "COM1 unassigned in %1\n")
                          .arg(file));
    // The comment line outlives the last assignment, and the file stays in place.
    QCOMPARE(readAll(file), QStringLiteral("# mine\n"));
}

// Pseudo-terminals and links are no ports the system lists, yet an entry may open them.
void PortAssignmentsTest::listPortsShowsEveryAssignedEntry() {
    QTemporaryDir configHome;
    QVERIFY(configHome.isValid());
    const PseudoTerminal sim, adapter;
    QVERIFY(sim.isValid() && adapter.isValid());
    const QString link = configHome.filePath(QStringLiteral("tirno-a"));
    QVERIFY(QFile::link(sim.slavePath(), link));
    QVERIFY(QDir(configHome.path()).mkdir(QStringLiteral("tirno")));
    const QString file = configHome.filePath(QStringLiteral("tirno/ports.conf"));
    // One entry for each way a line can be shown: a device given directly, a link that is followed
    // by its present target, and a path that does not exist.
    QVERIFY(writeAll(file, QStringLiteral("COM2=%1\nCOM3=%2\nCOM6=/dev/ttyUSB9\n")
                               .arg(adapter.slavePath(), link)
                               .toUtf8()));

    const ProgramRun run =
        runTirno(configHome.path(), {QStringLiteral("--list-ports"), QStringLiteral("--com"),
                                     QStringLiteral("4=") + sim.slavePath()});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    // Only the end is compared, because the ports listed before it depend on the machine. The
    // pseudo-terminal behind %4 shows up twice, as the target of the COM3 link and as the device
    // of COM4, which --com sets without adding it to the file.
    QVERIFY2(run.out.endsWith(QStringLiteral("Assigned in %1:\n"
                                             "  COM2=%2\n"
                                             "  COM3=%3 (now %4)\n"
                                             "  COM6=/dev/ttyUSB9 (not present now)\n"
                                             "For this run (--com):\n"
                                             "  COM4=%4\n")
                                  .arg(file, adapter.slavePath(), link, sim.slavePath())),
             qPrintable(run.out));
}

void PortAssignmentsTest::malformedLinesAreReportedAndSkipped() {
    QTemporaryDir configHome;
    QVERIFY(configHome.isValid());
    QVERIFY(QDir(configHome.path()).mkdir(QStringLiteral("tirno")));
    const QString file = configHome.filePath(QStringLiteral("tirno/ports.conf"));
    QVERIFY(writeAll(file, "COM1=/dev/ttyUSB4\nCOM8=/dev/ttyUSB0\n# fine\nttyUSB1\nCOM2=/dev/x\n"));

    PortDirectory ports;
    // Good entries go straight into ports and the complaints come back as text, so a file with bad
    // lines still assigns COM1 and COM2.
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
    // The join puts the prefix before each further complaint: a and b become "tirno: a", newline,
    // "tirno: b", and the last newline is added by hand.
    QCOMPARE(listing.err, QStringLiteral("tirno: ") + complaints.join(QStringLiteral("\ntirno: ")) +
                              QLatin1Char('\n'));
}

void PortAssignmentsTest::anUnreadableFileIsReportedOnce() {
    QTemporaryDir configHome;
    QVERIFY(configHome.isValid());
    // A directory where the file belongs cannot be read even by root.
    const QString file = configHome.filePath(QStringLiteral("tirno/ports.conf"));
    // This makes the parent directory too, and "ports.conf" itself as a directory.
    QVERIFY(QDir().mkpath(file));

    PortDirectory ports;
    const QStringList complaints = tirno::loadPortAssignments(file, ports);
    // The failure concerns the file as a whole, so there is one complaint without a line number,
    // and the entries keep their defaults.
    QCOMPARE(complaints.size(), 1);
    QVERIFY2(complaints.first().startsWith(QStringLiteral("cannot read %1: ").arg(file)),
             qPrintable(complaints.first()));
    QCOMPARE(ports.deviceFor(1), PortDirectory().deviceFor(1));

    const PseudoTerminal adapter;
    QVERIFY(adapter.isValid());
    // An assignment has to read the old text before it can change it. When that fails the run must
    // end with 1 and tell the failure once, not once for loading and again for editing.
    const ProgramRun assign =
        runTirno(configHome.path(),
                 {QStringLiteral("--assign"), QStringLiteral("1=") + adapter.slavePath()});
    QCOMPARE(assign.exitCode, 1);
    QVERIFY2(assign.err.startsWith(QStringLiteral("tirno: cannot read %1: ").arg(file)),
             qPrintable(assign.err));
    QCOMPARE(assign.err.count(QLatin1Char('\n')), 1);
}

// The base directory specification counts only an absolute XDG_CONFIG_HOME: a relative one
// would make the Port list depend on the directory the panel was started in.
void PortAssignmentsTest::aRelativeConfigHomeIsIgnored() {
    QTemporaryDir started;
    QTemporaryDir home;
    QVERIFY(started.isValid() && home.isValid());
    QVERIFY(QDir(started.path()).mkpath(QStringLiteral("config/tirno")));
    QVERIFY(writeAll(started.filePath(QStringLiteral("config/tirno/ports.conf")),
                     "COM1=/dev/ttyUSB-from-the-working-directory\n"));
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral(".config/tirno")));
    const QString file = home.filePath(QStringLiteral(".config/tirno/ports.conf"));
    QVERIFY(writeAll(file, "COM1=/dev/ttyUSB-from-home\n"));

    const ProgramRun run = runTirno(QStringLiteral("config"), {QStringLiteral("--list-ports")},
                                    started.path(), home.path());
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.endsWith(QStringLiteral("Assigned in %1:\n"
                                             "  COM1=/dev/ttyUSB-from-home (not present now)\n")
                                  .arg(file)),
             qPrintable(run.out));
}

// Started from the desktop's menu, the panel's standard error goes nowhere a technician
// looks: what ports.conf holds that cannot be used is shown beside the panel too.
void PortAssignmentsTest::linesThatCannotBeUsedReachTheWindow() {
    QTemporaryDir configHome;
    QVERIFY(configHome.isValid());
    QVERIFY(QDir(configHome.path()).mkdir(QStringLiteral("tirno")));
    const QString file = configHome.filePath(QStringLiteral("tirno/ports.conf"));
    QVERIFY(writeAll(file, "COM7=/dev/ttyUSB0\n"));
    const tirno::testing::XDisplay display;
    QVERIFY(display.isValid());
    QProcessEnvironment environment = display.environment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome.path());
    QProcess panel;
    panel.setProcessEnvironment(environment);
    panel.start(QStringLiteral(TIRNO_PROGRAM), {});
    QVERIFY(panel.waitForStarted(ProgramMs));
    // The panel and, beside it, the notice window, both titled as the panel's boxes are.
    QTRY_COMPARE_WITH_TIMEOUT(display.shownWindows(QStringLiteral("^TIRNO$")).size(), 2, ProgramMs);
    panel.terminate();
    QVERIFY(panel.waitForFinished(ProgramMs));
    QVERIFY(QString::fromLocal8Bit(panel.readAllStandardError())
                .contains(QStringLiteral("tirno: %1:1: expected COMN=DEVICE with N from 1 to 6, "
                                         "not 'COM7=/dev/ttyUSB0'; line ignored\n")
                              .arg(file)));
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(PortAssignmentsTest)
#include "port_assignments_test.moc"
