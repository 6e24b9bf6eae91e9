#include "link/ports/serial_lock_file.h"
#include "link/pseudo_terminal.h"
#include "support/scratch_files.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

namespace {

// Milliseconds for one wait, not for a whole test: runTirno can spend it twice, once waiting for
// the end and once more after the kill.
constexpr int ProgramMs = 30000;

// The defaults describe a run that never ended, so a program that hangs or does not start fails
// the check of exitedNormally instead of passing for exit code 0.
struct ProgramRun {
    bool exitedNormally = false;
    int exitCode = -1;
    QString out;
    QString err;
};

ProgramRun runTirno(const QProcessEnvironment& environment, const QStringList& arguments) {
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(TIRNO_PROGRAM), arguments);
    ProgramRun run;
    // False on a timeout and also when the program could not be started. The kill and second wait
    // end a hanging child before its QProcess is destroyed; whatever it had printed is dropped.
    if (!program.waitForFinished(ProgramMs)) {
        program.kill();
        program.waitForFinished(ProgramMs);
        return run;
    }
    // The exit code means something only after a normal exit, which is why the tests look at
    // exitedNormally first.
    run.exitedNormally = program.exitStatus() == QProcess::NormalExit;
    run.exitCode = program.exitCode();
    run.out = QString::fromLocal8Bit(program.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(program.readAllStandardError());
    return run;
}

// The environment of a shell outside any desktop session.
QProcessEnvironment withoutDisplay() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // The tests may themselves be run with QT_QPA_PLATFORM=offscreen; inherited, it would give the
    // child a platform and the missing display would go unnoticed.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return environment;
}

QProcessEnvironment offscreen() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

} // namespace

class TirnoProgramTest : public QObject {
    Q_OBJECT
private slots:
    void helpNamesTheProgram();
    void withoutADisplayItSaysSoInOneLine_data();
    void withoutADisplayItSaysSoInOneLine();
    void portCommandsNeedNoDisplay();
    void theTraceFileIsAppendedLineByLine();
    void endedBySigtermItLeavesNoLockBehindAndTracesItsClose();
    void presetBoxesReachTheLine();
    void aTraceFileThatCannotBeWrittenIsRefusedAtStart_data();
    void aTraceFileThatCannotBeWrittenIsRefusedAtStart();
    void aTraceFileThatFillsTheDiskSaysSoOnceAndWritesAgain();
    void everyUsageErrorIsOneLineNamingWhatWasTyped_data();
    void everyUsageErrorIsOneLineNamingWhatWasTyped();
};

void TirnoProgramTest::helpNamesTheProgram() {
    const ProgramRun run = runTirno(withoutDisplay(), {QStringLiteral("--help")});
    QVERIFY(run.exitedNormally);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out.section(QLatin1Char('\n'), 0, 0), QStringLiteral("Usage: tirno [options]"));
    QVERIFY(!run.out.contains(QStringLiteral("executable_name")));
    for (const char* option :
         {"--list-ports", "--assign <N=DEVICE>", "--unassign <N>", "--com", "--language <zh|en>"}) {
        QVERIFY2(run.out.contains(QLatin1String(option)), option);
    }
}

void TirnoProgramTest::withoutADisplayItSaysSoInOneLine_data() {
    QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM, empty for unset
    QTest::addColumn<QString>("display");  // DISPLAY, empty for unset
    QTest::addColumn<QString>("account");
    // What Qt's platform plugins said, which the line must carry.
    QTest::addColumn<QStringList>("qtSaid");
    QTest::newRow("nothing set")
        << ""
        << ""
        << "tirno: no display found (DISPLAY and WAYLAND_DISPLAY are unset)"
        << QStringList{"could not connect to display"};
    QTest::newRow("xcb asked for") << "xcb"
                                   << ""
                                   << "tirno: cannot start Qt's display platform \"xcb\""
                                   << QStringList{"could not connect to display"};
    // A display number no X server on this machine answers.
    QTest::newRow("a display nobody serves")
        << ""
        << ":9731"
        << "tirno: cannot connect to the display (DISPLAY=:9731)"
        << QStringList{"could not connect to display :9731"};
    // Qt's list of the platforms it has is what shows the name mistyped.
    QTest::newRow("a platform Qt does not have")
        << "offscren"
        << ""
        << "tirno: cannot start Qt's display platform \"offscren\""
        << QStringList{"Could not find the Qt platform plugin \"offscren\"",
                       "Available platform plugins are: ", "offscreen"};
}

void TirnoProgramTest::withoutADisplayItSaysSoInOneLine() {
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(QString, account);
    QFETCH(QStringList, qtSaid);
    QProcessEnvironment environment = withoutDisplay();
    if (!platform.isEmpty()) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    }
    if (!display.isEmpty()) {
        environment.insert(QStringLiteral("DISPLAY"), display);
    }
    const ProgramRun run = runTirno(environment, {});
    QVERIFY2(run.exitedNormally, "tirno crashed or aborted instead of exiting");
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.startsWith(account + QStringLiteral(" (Qt: ")), qPrintable(run.err));
    QVERIFY2(run.err.endsWith(QStringLiteral("); run tirno from a desktop session, or with "
                                             "QT_QPA_PLATFORM=offscreen for tests\n")),
             qPrintable(run.err));
    QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
    for (const QString& words : qtSaid) {
        QVERIFY2(run.err.contains(words), qPrintable(run.err));
    }
    QVERIFY2(!run.err.contains(QStringLiteral("Reinstalling")), qPrintable(run.err));
}

void TirnoProgramTest::portCommandsNeedNoDisplay() {
    QTemporaryDir configHome;
    QVERIFY(configHome.isValid());
    QProcessEnvironment environment = withoutDisplay();
    // Both runs share this directory: the second lists what the first saved, and the user's own
    // settings stay untouched.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome.path());
    // Has to outlive both runs, since the slave device goes away when the terminal is closed.
    const tirno::test::PseudoTerminal adapter;
    QVERIFY(adapter.isValid());
    const ProgramRun assign = runTirno(
        environment, {QStringLiteral("--assign"), QStringLiteral("4=") + adapter.slavePath()});
    QVERIFY(assign.exitedNormally);
    QCOMPARE(assign.exitCode, 0);
    QVERIFY2(assign.out.startsWith(QStringLiteral("COM4=") + adapter.slavePath()),
             qPrintable(assign.out));

    const ProgramRun run = runTirno(environment, {QStringLiteral("--list-ports")});
    QVERIFY(run.exitedNormally);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    // Which of the two beginnings appears depends on the machine's ports; the COM4 line must
    // follow in either case.
    QVERIFY2(run.out.startsWith(QStringLiteral("/dev/")) ||
                 run.out.startsWith(QStringLiteral("No serial ports found.\n")),
             qPrintable(run.out));
    QVERIFY2(run.out.contains(QStringLiteral("\n  COM4=%1\n").arg(adapter.slavePath())),
             qPrintable(run.out));
}

// The demo polls its simulated instrument; each run's lines land behind the last run's, and
// every line is on disk while the panel still runs.
void TirnoProgramTest::theTraceFileIsAppendedLineByLine() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("trace.txt"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const auto readTrace = [&] { return tirno::testing::textOf(path); };
    for (int run = 1; run <= 2; ++run) {
        QProcess panel;
        panel.setProcessEnvironment(environment);
        panel.start(QStringLiteral(TIRNO_PROGRAM),
                    {QStringLiteral("--demo"), QStringLiteral("--trace-file"), path});
        QVERIFY(panel.waitForStarted(ProgramMs));
        QVERIFY2(QTest::qWaitFor([&] { return readTrace().count(" accepted\n") >= run; }, 10000),
                 qPrintable(readTrace()));
        panel.terminate();
        QVERIFY(panel.waitForFinished(ProgramMs));
    }
    const QString trace = readTrace();
    QCOMPARE(trace.count(QStringLiteral(" OPEN ")), 2);
    QVERIFY(trace.contains(QStringLiteral(" TX FF 03 00 14 00 32 91 C5\n")));
    for (const QString& line : trace.split('\n', Qt::SkipEmptyParts)) {
        QVERIFY2(
            QRegularExpression(
                QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(Z|[+-]\d\d:\d\d) [A-Z])"))
                .match(line)
                .hasMatch(),
            qPrintable(line));
    }
}

// The boxes preset on the command line are what "Begain" opens and polls with: the demo's
// simulated instrument keeps that line, so it answers at the preset address.
void TirnoProgramTest::presetBoxesReachTheLine() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString tracePath = dir.filePath(QStringLiteral("trace.txt"));
    const auto readTrace = [&] { return tirno::testing::textOf(tracePath); };
    QProcess panel;
    panel.setProcessEnvironment(offscreen());
    panel.start(QStringLiteral(TIRNO_PROGRAM),
                {"--demo", "--trace-file", tracePath, "--baud", "19200", "--stop-bits", "2",
                 "--address", "1", "--delay", "200"});
    QVERIFY(panel.waitForStarted(ProgramMs));
    QVERIFY2(
        QTest::qWaitFor([&] { return readTrace().count(QStringLiteral(" accepted")) >= 3; }, 10000),
        qPrintable(readTrace()));
    panel.terminate();
    QVERIFY(panel.waitForFinished(ProgramMs));
    const QString trace = readTrace();
    QVERIFY2(QRegularExpression(QStringLiteral(" OPEN \\S+ 19200,N,8,2\n")).match(trace).hasMatch(),
             qPrintable(trace));
    // The poll of address 1 as the instrument's documentation gives it, and no other.
    QCOMPARE(trace.count(QStringLiteral(" TX ")),
             trace.count(QStringLiteral(" TX 01 03 00 14 00 32 84 1B\n")));
}

// A logout or a killed terminal ends the panel as closing its window does: the port is
// closed, its CLOSE line ends the trace, and QSerialPort's lock file goes with it, so the
// next user of the device is not turned away by a stale lock.
void TirnoProgramTest::endedBySigtermItLeavesNoLockBehindAndTracesItsClose() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString tracePath = dir.filePath(QStringLiteral("trace.txt"));
    const auto readTrace = [&] { return tirno::testing::textOf(tracePath); };
    QProcess panel;
    panel.setProcessEnvironment(offscreen());
    panel.start(QStringLiteral(TIRNO_PROGRAM),
                {QStringLiteral("--demo"), QStringLiteral("--trace-file"), tracePath});
    QVERIFY(panel.waitForStarted(ProgramMs));
    QString device;
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QString text = readTrace();
            device = QRegularExpression(QStringLiteral(" OPEN (\\S+) ")).match(text).captured(1);
            return text.contains(QStringLiteral(" accepted"));
        },
        10000));
    const QString lockFile = tirno::serialLockFilePath(device);
    QVERIFY2(QFile::exists(lockFile), qPrintable(lockFile));
    panel.terminate();
    QVERIFY(panel.waitForFinished(ProgramMs));
    QCOMPARE(panel.exitStatus(), QProcess::NormalExit);
    QCOMPARE(panel.exitCode(), 0);
    QVERIFY2(!QFile::exists(lockFile), qPrintable(lockFile));
    const QString trace = readTrace();
    QVERIFY2(trace.endsWith(QStringLiteral(" CLOSE %1\n").arg(device)),
             qPrintable(trace.right(200)));
}

void TirnoProgramTest::aTraceFileThatCannotBeWrittenIsRefusedAtStart_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");
    // The text ends before the system's own reason, because the test compares only the beginning
    // of the line.
    QTest::newRow("in no directory")
        << QStringList{"--trace-file", "/nonexistent-dir/trace.txt"}
        << "tirno: --trace-file: cannot open /nonexistent-dir/trace.txt: ";
    QTest::newRow("an empty name")
        << QStringList{"--trace-file="} << "tirno: --trace-file: the file name is empty";
    QTest::newRow("a directory") << QStringList{"--trace-file", "/tmp"}
                                 << "tirno: --trace-file: /tmp is a directory";
}

void TirnoProgramTest::aTraceFileThatCannotBeWrittenIsRefusedAtStart() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    // With a platform to run on, a missing display cannot be the reason for the refusal.
    const ProgramRun run = runTirno(offscreen(), arguments);
    QVERIFY(run.exitedNormally);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.startsWith(said), qPrintable(run.err));
}

// The disk fills while the trace is written (a file size limit stands in for it), then
// room is made: told once on standard error and in the trace on standard error, polling goes
// on meanwhile, and the first line written again is told too.
void TirnoProgramTest::aTraceFileThatFillsTheDiskSaysSoOnceAndWritesAgain() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("trace.txt"));
    QProcess panel;
    panel.setProcessEnvironment(offscreen());
    panel.setChildProcessModifier([] {
        // A few polls and their replies fit.
        const rlimit limit{2000, 2000};
        ::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    panel.start(QStringLiteral(TIRNO_PROGRAM), {QStringLiteral("--demo"), QStringLiteral("--trace"),
                                                QStringLiteral("--trace-file"), path});
    QVERIFY(panel.waitForStarted(ProgramMs));
    QString err;
    const auto errSoFar = [&] {
        err += QString::fromLocal8Bit(panel.readAllStandardError());
        return err;
    };
    const QString failed =
        QStringLiteral("tirno: the trace file %1 cannot be written: File too large; ").arg(path);
    QVERIFY(QTest::qWaitFor([&] { return errSoFar().contains(failed); }, ProgramMs));
    const qsizetype acceptedBefore = err.count(QStringLiteral(" accepted\n"));
    QVERIFY(QTest::qWaitFor(
        [&] { return errSoFar().count(QStringLiteral(" accepted\n")) >= acceptedBefore + 2; },
        ProgramMs));
    QCOMPARE(err.count(failed), 1);
    QVERIFY2(err.contains(QStringLiteral(" FILE the trace file %1 cannot be written: ").arg(path)),
             qPrintable(err));

    QVERIFY(QFile::resize(path, 0));
    const QString again = QStringLiteral("tirno: the trace file %1 is written again; ").arg(path);
    QVERIFY(QTest::qWaitFor([&] { return errSoFar().contains(again); }, ProgramMs));
    panel.terminate();
    QVERIFY(panel.waitForFinished(ProgramMs));
    errSoFar();
    QCOMPARE(err.count(failed), 1);
    QCOMPARE(err.count(again), 1);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(file.readAll());
    // The file itself says where its gap was, and every line in it is whole.
    QVERIFY2(
        written.contains(QStringLiteral(" FILE the trace file %1 is written again; ").arg(path)),
        qPrintable(written));
    for (const QString& line : written.split('\n', Qt::SkipEmptyParts)) {
        QVERIFY2(
            QRegularExpression(
                QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(Z|[+-]\d\d:\d\d) [A-Z])"))
                .match(line)
                .hasMatch(),
            qPrintable(line));
    }
}

void TirnoProgramTest::everyUsageErrorIsOneLineNamingWhatWasTyped_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said"); // the first line, without "tirno: "
    QTest::newRow("an argument that is no option")
        << QStringList{"foo"} << "unexpected argument 'foo'";
    QTest::newRow("--version and a stray argument")
        << QStringList{"--version", "extra"} << "unexpected argument 'extra'";
    QTest::newRow("an argument after --")
        << QStringList{"--", "foo"} << "unexpected argument 'foo'";
    QTest::newRow("an unknown long option") << QStringList{"--bogus"} << "unknown option '--bogus'";
    QTest::newRow("--help and an unknown option")
        << QStringList{"--help", "--bogus=1"} << "unknown option '--bogus'";
    QTest::newRow("an unknown short option") << QStringList{"-x"} << "unknown option '-x'";
    QTest::newRow("a long option with one dash")
        << QStringList{"-demo"} << "unknown option '-demo'";
    QTest::newRow("an option without its value")
        << QStringList{"--demo", "--com"} << "option '--com' needs a value: N=DEVICE";
    QTest::newRow("a value for an option that takes none")
        << QStringList{"--demo=yes"} << "option '--demo' takes no value";
    QTest::newRow("a --com entry out of range")
        << QStringList{"--com", "7=/dev/ttyUSB0"}
        << "--com expects N=DEVICE with N from 1 to 6, not '7=/dev/ttyUSB0'";
    QTest::newRow("an --assign without a device")
        << QStringList{"--assign=1"}
        << "--assign expects N=DEVICE with N from 1 to 6, not '1' (--unassign N removes one)";
    QTest::newRow("an --unassign of no entry")
        << QStringList{"--unassign", "0"} << "--unassign expects N from 1 to 6, not '0'";
    QTest::newRow("an echo mode that is none")
        << QStringList{"--echo", "maybe"} << "--echo expects auto, on or off, not 'maybe'";
    QTest::newRow("a speed that is no number")
        << QStringList{"--baud", "fast"}
        << "--baud expects a speed in bits per second such as 19200, not 'fast'";
    QTest::newRow("a speed of 0") << QStringList{"--baud=0"}
                                  << "--baud expects a speed in bits per second such as 19200, "
                                     "not '0'";
    QTest::newRow("a parity the list has not")
        << QStringList{"--parity", "M"} << "--parity expects N, E or O, not 'M'";
    QTest::newRow("six data bits")
        << QStringList{"--data-bits", "6"} << "--data-bits expects 7 or 8, not '6'";
    QTest::newRow("one and a half stop bits")
        << QStringList{"--stop-bits", "1.5"} << "--stop-bits expects 1 or 2, not '1.5'";
    QTest::newRow("an address past a byte")
        << QStringList{"--address", "256"}
        << "--address expects an address from 0 to 255, not '256'";
    QTest::newRow("an address with a sign")
        << QStringList{"--address", "+7"} << "--address expects an address from 0 to 255, not '+7'";
    QTest::newRow("a Delay of 0") << QStringList{"--delay", "0"}
                                  << "--delay expects a poll interval from 1 to 65535 ms, not '0'";
    QTest::newRow("a Delay past the timer's")
        << QStringList{"--delay", "65536"}
        << "--delay expects a poll interval from 1 to 65535 ms, not '65536'";
    QTest::newRow("an address for --scan")
        << QStringList{"--scan", "COM1", "--address", "7"}
        << "--address has no use with --scan (--scan-addresses chooses the addresses)";
    QTest::newRow("a Delay for --scan")
        << QStringList{"--scan", "COM1", "--delay", "250"} << "--delay has no use with --scan";
    QTest::newRow("--scan-speeds without --scan")
        << QStringList{"--scan-speeds", "9600"} << "--scan-speeds needs --scan PORT";
    QTest::newRow("--scan-addresses without --scan")
        << QStringList{"--scan-addresses", "1-20"} << "--scan-addresses needs --scan PORT";
    QTest::newRow("a speed list with no speed in a field")
        << QStringList{"--scan", "COM1", "--scan-speeds", "9600,,19200"}
        << "--scan-speeds expects speeds such as 9600,19200, not '9600,,19200'";
    QTest::newRow("the broadcast address to scan")
        << QStringList{"--scan", "COM1", "--scan-addresses", "0-20"}
        << "--scan-addresses expects addresses 1 to 247 or 255 and ranges such as 1-20, not "
           "'0-20'";
    QTest::newRow("a reserved address to scan")
        << QStringList{"--scan", "COM1", "--scan-addresses", "250"}
        << "--scan-addresses expects addresses 1 to 247 or 255 and ranges such as 1-20, not "
           "'250'";
    QTest::newRow("--report-replace without a report")
        << QStringList{"--demo", "--report-replace"} << "--report-replace needs --report FILE.pdf";
    QTest::newRow("a language the panel has no texts in")
        << QStringList{"--language", "de"} << "--language expects zh or en, not 'de'";
    QTest::newRow("a locale's name for a language")
        << QStringList{"--language=en_US"} << "--language expects zh or en, not 'en_US'";
    QTest::newRow("--language without its value")
        << QStringList{"--language"} << "option '--language' needs a value: zh|en";
}

// Nothing starts: no window, no port, no file written.
void TirnoProgramTest::everyUsageErrorIsOneLineNamingWhatWasTyped() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    // Run without a display and still expected to end with 2, so the arguments must be judged
    // before the display is looked for.
    const ProgramRun run = runTirno(withoutDisplay(), arguments);
    QVERIFY(run.exitedNormally);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err, QStringLiteral("tirno: %1\nTry 'tirno --help'.\n").arg(said));
}

// A core application is enough: it gives the event loop that qWaitFor runs and lets the tests
// themselves work without a display.
QTEST_GUILESS_MAIN(TirnoProgramTest)
#include "tirno_program_test.moc"
