#include "link/serial_lock_file.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int ProgramMs = 30000;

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
    if (!program.waitForFinished(ProgramMs)) {
        program.kill();
        program.waitForFinished(ProgramMs);
        return run;
    }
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
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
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
    void endedBySigtermItLeavesNoLockBehind();
    void badTraceFileAndEchoModeAreRefusedAtStart_data();
    void badTraceFileAndEchoModeAreRefusedAtStart();
};

void TirnoProgramTest::helpNamesTheProgram() {
    const ProgramRun run = runTirno(withoutDisplay(), {QStringLiteral("--help")});
    QVERIFY(run.exitedNormally);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out.section(QLatin1Char('\n'), 0, 0), QStringLiteral("Usage: tirno [options]"));
    QVERIFY(!run.out.contains(QStringLiteral("executable_name")));
    for (const char* option : {"--list-ports", "--assign <N=DEVICE>", "--unassign <N>", "--com"}) {
        QVERIFY2(run.out.contains(QLatin1String(option)), option);
    }
}

void TirnoProgramTest::withoutADisplayItSaysSoInOneLine_data() {
    QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM, empty for unset
    QTest::addColumn<QString>("display");  // DISPLAY, empty for unset
    QTest::addColumn<QString>("reason");
    QTest::newRow("nothing set")
        << ""
        << ""
        << "tirno: no display found (DISPLAY and WAYLAND_DISPLAY are unset)";
    QTest::newRow("xcb asked for") << "xcb"
                                   << ""
                                   << "tirno: cannot start Qt's display platform \"xcb\"";
    // A display number no X server on this machine answers.
    QTest::newRow("a display nobody serves")
        << ""
        << ":9731"
        << "tirno: cannot connect to the display (DISPLAY=:9731)";
}

void TirnoProgramTest::withoutADisplayItSaysSoInOneLine() {
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(QString, reason);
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
    QCOMPARE(run.err, reason + QStringLiteral("; run tirno from a desktop session, or with "
                                              "QT_QPA_PLATFORM=offscreen for tests\n"));
}

void TirnoProgramTest::portCommandsNeedNoDisplay() {
    QTemporaryDir configHome;
    QVERIFY(configHome.isValid());
    QProcessEnvironment environment = withoutDisplay();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome.path());
    const ProgramRun assign =
        runTirno(environment, {QStringLiteral("--assign"), QStringLiteral("4=/dev/ttyS0")});
    QVERIFY(assign.exitedNormally);
    QCOMPARE(assign.exitCode, 0);
    QVERIFY2(assign.out.startsWith(QStringLiteral("COM4=/dev/ttyS0")), qPrintable(assign.out));

    const ProgramRun run = runTirno(environment, {QStringLiteral("--list-ports")});
    QVERIFY(run.exitedNormally);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    QVERIFY2(run.out.startsWith(QStringLiteral("/dev/")) ||
                 run.out == QStringLiteral("No serial ports found.\n"),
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
    const auto readTrace = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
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
            QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} [A-Z])"))
                .match(line)
                .hasMatch(),
            qPrintable(line));
    }
}

// A logout or a killed terminal ends the panel as closing its window does: the port is
// closed and QSerialPort's lock file goes with it, so the next user of the device is not
// turned away by a stale lock.
void TirnoProgramTest::endedBySigtermItLeavesNoLockBehind() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString tracePath = dir.filePath(QStringLiteral("trace.txt"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess panel;
    panel.setProcessEnvironment(environment);
    panel.start(QStringLiteral(TIRNO_PROGRAM),
                {QStringLiteral("--demo"), QStringLiteral("--trace-file"), tracePath});
    QVERIFY(panel.waitForStarted(ProgramMs));
    QString device;
    QVERIFY(QTest::qWaitFor(
        [&] {
            QFile trace(tracePath);
            const QString text =
                trace.open(QIODevice::ReadOnly) ? QString::fromUtf8(trace.readAll()) : QString();
            const auto opened = QRegularExpression(QStringLiteral(" OPEN (\\S+) ")).match(text);
            device = opened.captured(1);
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
}

void TirnoProgramTest::badTraceFileAndEchoModeAreRefusedAtStart_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");
    QTest::newRow("a trace file in no directory")
        << QStringList{"--trace-file", "/nonexistent-dir/trace.txt"} << "--trace-file";
    QTest::newRow("an echo mode that is none") << QStringList{"--echo", "maybe"} << "--echo";
}

void TirnoProgramTest::badTraceFileAndEchoModeAreRefusedAtStart() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const ProgramRun run = runTirno(environment, arguments);
    QVERIFY(run.exitedNormally);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.contains(said), qPrintable(run.err));
}

QTEST_GUILESS_MAIN(TirnoProgramTest)
#include "tirno_program_test.moc"
