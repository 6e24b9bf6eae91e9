// The real tirno with its tools: the options in --help, a readings log or a report that
// cannot be written at start, a log that fills the disk later, the log written while the
// panel polls the simulated instrument, the report written when the panel closes, whole or
// not at all and never over a file that is not one of the panel's own, and the record kept
// by a panel that is killed.

#include "report_text.h"
#include "support/scratch_files.h"
#include "support/x_display.h"
#include "tools/record/calibration_record.h"
#include "tools/record/record_json.h"
#include "tools/record/record_report.h"

#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using tirno::testing::contentOf;
using tirno::testing::namesIn;
using tirno::testing::writeFile;

constexpr int ProgramMs = 30000;

QStringList recordsIn(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList records = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    records.removeAll(QString());
    return records;
}

// Splits a record of the log at its commas, honouring the quotes around a caption.
QStringList fieldsOf(const QString& record) {
    QStringList fields{QString()};
    bool quoted = false;
    for (const QChar c : record) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == QLatin1Char(',') && !quoted) {
            fields << QString();
        } else {
            fields.last() += c;
        }
    }
    return fields;
}

// The record in the JSON at `path` once it parses whole; empty before.
QJsonObject wholeRecordIn(const QString& path) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(contentOf(path), &error);
    return error.error == QJsonParseError::NoError ? document.object() : QJsonObject();
}

// The lines the panel itself wrote on standard error (Qt may add warnings of its own).
QStringList panelLinesOf(const QByteArray& err) {
    return QString::fromLocal8Bit(err)
        .split(QLatin1Char('\n'))
        .filter(QRegularExpression(QStringLiteral("^tirno: ")));
}

// A spreadsheet a technician keeps, under a name a report could have.
const QByteArray Spreadsheet = "DS_H,DS_L\r\n3000,0\r\n";

} // namespace

class ToolsProgramTests : public QObject {
    Q_OBJECT
private slots:
    void helpListsTheTools() {
        QProcess program;
        program.start(QStringLiteral(TIRNO_PROGRAM), {QStringLiteral("--help")});
        QVERIFY(program.waitForFinished(ProgramMs));
        const QString help = QString::fromLocal8Bit(program.readAllStandardOutput());
        for (const char* option : {"--monitor", "--trend", "--log-readings <FILE>",
                                   "--report <FILE.pdf>", "--report-replace"}) {
            QVERIFY2(help.contains(QLatin1String(option)), option);
        }
    }

    // Each of these would lose every reading while the technician believes them logged.
    void aLogThatCannotBeWrittenStopsTheStartInOneLine_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("said");
        QTest::newRow("in no directory") << "/nonexistent-dir/x.csv"
                                         << "cannot open /nonexistent-dir/x.csv: ";
        QTest::newRow("an empty name") << ""
                                       << "the file name is empty";
        QTest::newRow("a directory") << "/tmp"
                                     << "/tmp is a directory";
        QTest::newRow("a full disk") << "/dev/full"
                                     << "cannot write /dev/full: ";
        // Opened for writing as root, refused for anyone else; written by nobody.
        QTest::newRow("a read-only file under /proc") << "/proc/version"
                                                      << "/proc/version";
    }

    void aLogThatCannotBeWrittenStopsTheStartInOneLine() {
        QFETCH(QString, path);
        QFETCH(QString, said);
        QProcess program;
        program.start(QStringLiteral(TIRNO_PROGRAM), {QStringLiteral("--log-readings"), path});
        QVERIFY(program.waitForFinished(ProgramMs));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 2);
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        QCOMPARE(err.count(QLatin1Char('\n')), 1);
        QVERIFY2(err.startsWith(QStringLiteral("tirno: --log-readings: ")), qPrintable(err));
        QVERIFY2(err.contains(said), qPrintable(err));
    }

    // The disk fills while the panel logs (a file size limit stands in for it: writes beyond
    // it fail as on a full disk), then room is made. The panel goes on polling; the failure
    // is told once on standard error and in the trace, and so is the first record written
    // again; what was lost meanwhile is counted.
    void aLogThatFillsTheDiskSaysSoOnceAndWritesAgainWhenThereIsRoom() {
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("readings.csv"));
        QProcess program;
        program.setChildProcessModifier([] {
            // The header and three records fit; the fourth is cut short.
            const rlimit limit{600, 600};
            ::signal(SIGXFSZ, SIG_IGN);
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        program.start(QStringLiteral(TIRNO_PROGRAM),
                      {QStringLiteral("--demo"), QStringLiteral("--trace"),
                       QStringLiteral("--log-readings"), path});
        QVERIFY(program.waitForStarted(ProgramMs));
        QString err;
        const auto errSoFar = [&] {
            err += QString::fromLocal8Bit(program.readAllStandardError());
            return err;
        };
        const QString failed =
            QStringLiteral("tirno: the readings log %1 cannot be written: ").arg(path);
        QTRY_VERIFY_WITH_TIMEOUT(errSoFar().contains(failed), ProgramMs);
        const qsizetype acceptedBefore = err.count(QStringLiteral(" accepted\n"));
        // Polling goes on, and nothing more is said while the log cannot be written.
        QTRY_VERIFY_WITH_TIMEOUT(
            errSoFar().count(QStringLiteral(" accepted\n")) >= acceptedBefore + 2, ProgramMs);
        QCOMPARE(err.count(failed), 1);
        QVERIFY2(
            err.contains(QStringLiteral(" FILE the readings log %1 cannot be written: ").arg(path)),
            qPrintable(err));

        QVERIFY(QFile::resize(path, 0));
        const QString again =
            QStringLiteral("tirno: the readings log %1 is written again; ").arg(path);
        QTRY_VERIFY_WITH_TIMEOUT(errSoFar().contains(again), ProgramMs);
        program.terminate();
        QVERIFY(program.waitForFinished(ProgramMs));
        errSoFar();
        QCOMPARE(err.count(failed), 1);
        QCOMPARE(err.count(again), 1);
        QVERIFY2(
            err.contains(QStringLiteral(" FILE the readings log %1 is written again; ").arg(path)),
            qPrintable(err));
        // At least the record cut short and the one after it were lost.
        QVERIFY2(QRegularExpression(QStringLiteral("written again; ([2-9]|\\d\\d+) records before "
                                                   "this one were lost"))
                     .match(err)
                     .hasMatch(),
                 qPrintable(err));
        // Every record written again is whole: the cut one does not run into it.
        const QStringList records = recordsIn(path);
        QVERIFY(!records.isEmpty());
        for (const QString& record : records) {
            QCOMPARE(fieldsOf(record).size(), 19);
        }
    }

    // Each would end in a report lost, or in something else destroyed: a device or a FIFO
    // replaced by a regular file, a technician's spreadsheet turned into a PDF.
    void aReportPathThatWouldLoseOrDestroyStopsTheStartInOneLine_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("made");
        QTest::addColumn<QString>("said");
        QTest::newRow("in no directory") << "/nonexistent-dir/r.pdf"
                                         << ""
                                         << "cannot write /nonexistent-dir/r.pdf: ";
        QTest::newRow("an empty name") << ""
                                       << ""
                                       << "the file name is empty";
        QTest::newRow("standard output") << "-"
                                         << ""
                                         << "'-' is no file name: ";
        QTest::newRow("a device") << "/dev/null"
                                  << ""
                                  << "/dev/null is a character device, not a regular file";
        QTest::newRow("a full device") << "/dev/full"
                                       << ""
                                       << "/dev/full is a character device, not a regular file";
        QTest::newRow("a FIFO") << "r.pdf"
                                << "fifo r.pdf"
                                << "r.pdf is a FIFO, not a regular file";
        QTest::newRow("a directory") << "r.pdf"
                                     << "directory r.pdf"
                                     << "r.pdf is a directory, not a regular file";
        QTest::newRow("a FIFO for the JSON") << "r.pdf"
                                             << "fifo r.json"
                                             << "r.json is a FIFO, not a regular file";
        QTest::newRow("a spreadsheet") << "r.pdf"
                                       << "spreadsheet r.pdf"
                                       << "r.pdf is not a report of tirno's; it is left as it "
                                          "is (--report-replace replaces it)";
        QTest::newRow("a spreadsheet for the JSON")
            << "r.pdf"
            << "spreadsheet r.json"
            << "r.json is not a report of tirno's; it is left as it is (--report-replace "
               "replaces it)";
    }

    void aReportPathThatWouldLoseOrDestroyStopsTheStartInOneLine() {
        QFETCH(QString, path);
        QFETCH(QString, made);
        QFETCH(QString, said);
        const QTemporaryDir dir;
        const QString kind = made.section(QLatin1Char(' '), 0, 0);
        const QString madePath = dir.filePath(made.section(QLatin1Char(' '), 1));
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(madePath).constData(), 0600), 0);
        } else if (kind == QLatin1String("directory")) {
            QVERIFY(QDir().mkdir(madePath));
        } else if (kind == QLatin1String("spreadsheet")) {
            QVERIFY(writeFile(madePath, Spreadsheet));
        }
        const QStringList before = namesIn(dir.path());
        QProcess program;
        program.setWorkingDirectory(dir.path());
        program.start(QStringLiteral(TIRNO_PROGRAM), {QStringLiteral("--report"), path});
        QVERIFY(program.waitForFinished(ProgramMs));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 2);
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        QCOMPARE(err.count(QLatin1Char('\n')), 1);
        QVERIFY2(err.startsWith(QStringLiteral("tirno: --report: ") + said), qPrintable(err));
        QCOMPARE(namesIn(dir.path()), before);
        if (kind == QLatin1String("spreadsheet")) {
            QCOMPARE(contentOf(madePath), Spreadsheet);
        }
        if (kind == QLatin1String("fifo")) {
            struct stat status {};
            QCOMPARE(::lstat(QFile::encodeName(madePath).constData(), &status), 0);
            QVERIFY(S_ISFIFO(status.st_mode));
        }
    }

    // The technician says that the spreadsheet may go; a later run replaces the panel's own
    // report without being told.
    void aForeignFileGoesOnlyWhenTheTechnicianSaysSoAndTheOwnReportGoesWithoutAsking() {
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.pdf"));
        const QString json = dir.filePath(QStringLiteral("r.json"));
        QVERIFY(writeFile(path, Spreadsheet));
        QVERIFY(writeFile(json, Spreadsheet));
        QString made;
        for (const bool replace : {true, false}) {
            QStringList arguments{QStringLiteral("--demo"), QStringLiteral("--report"), path};
            if (replace) {
                arguments << QStringLiteral("--report-replace");
            }
            QProcess program;
            program.start(QStringLiteral(TIRNO_PROGRAM), arguments);
            QVERIFY(program.waitForStarted(ProgramMs));
            // Kept while the panel runs: this run's reading as found is in it.
            QTRY_VERIFY_WITH_TIMEOUT(wholeRecordIn(json)[QStringLiteral("validReply")].toBool() &&
                                         wholeRecordIn(json)[QStringLiteral("made")].toString() >
                                             made,
                                     ProgramMs);
            program.terminate();
            QVERIFY(program.waitForFinished(ProgramMs));
            QCOMPARE(program.exitCode(), 0);
            QCOMPARE(panelLinesOf(program.readAllStandardError()), QStringList());
            QVERIFY(tirno::isOwnReportPdf(contentOf(path)));
            QVERIFY(tirno::testing::hasLine(tirno::testing::pdfText(path),
                                            QStringLiteral("TIRNO calibration record")));
            const QString thisMade = wholeRecordIn(json)[QStringLiteral("made")].toString();
            QVERIFY2(thisMade > made, qPrintable(thisMade));
            made = thisMade;
        }
        QCOMPARE(namesIn(dir.path()), (QStringList{"r.json", "r.pdf"}));
    }

    // The disk takes the JSON but not the PDF (a file size limit between their sizes stands
    // in for it): the earlier report stays, the run says so and exits 1.
    void aReportThatCannotBeWrittenWholeReplacesNothingAndSaysSo() {
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.pdf"));
        const QString json = dir.filePath(QStringLiteral("r.json"));
        QString error;
        QVERIFY2(tirno::writeRecordReport(tirno::recordJson(tirno::CalibrationRecord(),
                                                            QDateTime::currentDateTimeUtc(),
                                                            QStringLiteral("0.9")),
                                          path, tirno::ForeignFiles::Kept, error),
                 qPrintable(error));
        const QByteArray earlierPdf = contentOf(path);
        QVERIFY(earlierPdf.size() < 40'000);
        QProcess program;
        program.setChildProcessModifier([] {
            // A record of a few seconds is some 3 kB, its PDF with the trend some 70 kB.
            const rlimit limit{40'000, 40'000};
            ::signal(SIGXFSZ, SIG_IGN);
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        const QString log = dir.filePath(QStringLiteral("r.csv"));
        program.start(QStringLiteral(TIRNO_PROGRAM),
                      {QStringLiteral("--demo"), QStringLiteral("--report"), path,
                       QStringLiteral("--log-readings"), log});
        QVERIFY(program.waitForStarted(ProgramMs));
        // Three replies: a trend for the PDF's picture.
        QTRY_VERIFY_WITH_TIMEOUT(recordsIn(log).size() >= 4, ProgramMs);
        program.terminate();
        QVERIFY(program.waitForFinished(ProgramMs));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        QCOMPARE(panelLinesOf(program.readAllStandardError()),
                 QStringList{QStringLiteral("tirno: --report: the report was not written: cannot "
                                            "write %1: File too large; nothing was replaced")
                                 .arg(path)});
        QCOMPARE(contentOf(path), earlierPdf);
        // The record kept while the panel ran is whole.
        QVERIFY(wholeRecordIn(json)[QStringLiteral("validReply")].toBool());
        QCOMPARE(namesIn(dir.path()), (QStringList{"r.csv", "r.json", "r.pdf"}));
    }

    // The disk has room for the new PDF but not for the JSON (a write of the JSON's
    // temporary file fails as on a full disk): neither replaces the earlier report, and the
    // run says so and exits 1. While the panel ran, the record could not be kept either,
    // and that was told too.
    void aDiskWithRoomForThePdfButNotTheJsonReplacesNeither() {
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.pdf"));
        const QString json = dir.filePath(QStringLiteral("r.json"));
        QString error;
        QVERIFY2(tirno::writeRecordReport(tirno::recordJson(tirno::CalibrationRecord(),
                                                            QDateTime::currentDateTimeUtc(),
                                                            QStringLiteral("0.9")),
                                          path, tirno::ForeignFiles::Kept, error),
                 qPrintable(error));
        const QByteArray earlierPdf = contentOf(path);
        const QByteArray earlierJson = contentOf(json);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FILLING_DISK_LIBRARY));
        environment.insert(QStringLiteral("TIRNO_TEST_FULL_FOR"), QStringLiteral("/.r.json."));
        // A sanitized build wants its runtime first; the stand-in comes before it here.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           QStringLiteral("verify_asan_link_order=0"));
        QProcess program;
        program.setProcessEnvironment(environment);
        const QString log = dir.filePath(QStringLiteral("r.csv"));
        program.start(QStringLiteral(TIRNO_PROGRAM),
                      {QStringLiteral("--demo"), QStringLiteral("--report"), path,
                       QStringLiteral("--log-readings"), log});
        QVERIFY(program.waitForStarted(ProgramMs));
        QTRY_VERIFY_WITH_TIMEOUT(recordsIn(log).size() >= 3, ProgramMs);
        program.terminate();
        QVERIFY(program.waitForFinished(ProgramMs));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        const QStringList said = panelLinesOf(program.readAllStandardError());
        QCOMPARE(said.size(), 2);
        QCOMPARE(said.first(), QStringLiteral("tirno: the calibration record %1 cannot be kept up "
                                              "to date: cannot write %1: No space left on device; "
                                              "nothing was replaced; the panel tries again when "
                                              "the record grows")
                                   .arg(json));
        QCOMPARE(said.last(),
                 QStringLiteral("tirno: --report: the report was not written: cannot write %1: "
                                "No space left on device; nothing was replaced")
                     .arg(json));
        QCOMPARE(contentOf(path), earlierPdf);
        QCOMPARE(contentOf(json), earlierJson);
        QCOMPARE(namesIn(dir.path()), (QStringList{"r.csv", "r.json", "r.pdf"}));
    }

    // Killed after "CLEAR" (SIGKILL, as a crash or the out-of-memory killer ends it): the
    // record's JSON holds the command, whole. CLEAR is clicked with the mouse on the real
    // window under Xvfb.
    void aKilledPanelLeavesTheRecordAsOfItsLastCommand() {
        const tirno::testing::XDisplay display;
        QVERIFY(display.isValid());
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.pdf"));
        const QString json = dir.filePath(QStringLiteral("r.json"));
        QProcess program;
        program.setProcessEnvironment(display.environment());
        program.start(QStringLiteral(TIRNO_PROGRAM),
                      {QStringLiteral("--demo"), QStringLiteral("--report"), path});
        QVERIFY(program.waitForStarted(ProgramMs));
        QTRY_VERIFY_WITH_TIMEOUT(wholeRecordIn(json)[QStringLiteral("validReply")].toBool(),
                                 ProgramMs);
        QStringList windows;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(windows = display.shownWindows(QStringLiteral("^TIRNO"))).isEmpty(), ProgramMs);
        // The panel's is the only window (its title may carry the line's verdict). "CLEAR" is
        // at 272,264 and 81x25 in its fixed layout.
        display.click(windows.first(), QPoint(312, 276));
        QTRY_COMPARE_WITH_TIMEOUT(wholeRecordIn(json)[QStringLiteral("commands")].toArray().size(),
                                  1, ProgramMs);
        program.kill();
        QVERIFY(program.waitForFinished(ProgramMs));
        QCOMPARE(program.exitStatus(), QProcess::CrashExit);

        const QJsonObject command =
            wholeRecordIn(json)[QStringLiteral("commands")].toArray().first().toObject();
        QCOMPARE(command[QStringLiteral("button")].toString(), QStringLiteral("CLEAR"));
        const QJsonObject write = command[QStringLiteral("writes")].toArray().first().toObject();
        QCOMPARE(write[QStringLiteral("register")].toInt(), 10);
        QCOMPARE(write[QStringLiteral("value")].toInt(), 11);
        QCOMPARE(write[QStringLiteral("answer")].toString(), QStringLiteral("accepted"));
        QVERIFY(command[QStringLiteral("complete")].toBool());
        // No PDF: the panel never closed. Nothing half written beside the record.
        QCOMPARE(namesIn(dir.path()), QStringList{"r.json"});
    }

    // A log whose last record an earlier run left without its line end (the disk filled, the
    // power went): the first new record starts a line of its own, under no second header.
    void aLogLeftWithoutItsLastLineEndGetsOneBeforeTheFirstNewRecord() {
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("readings.csv"));
        const QByteArray earlier = "\xEF\xBB\xBFtime,address\r\n2026-12-22T08:30:15.123+01:00,25";
        QVERIFY(writeFile(path, earlier));
        QProcess program;
        program.start(QStringLiteral(TIRNO_PROGRAM),
                      {QStringLiteral("--demo"), QStringLiteral("--log-readings"), path});
        QVERIFY(program.waitForStarted(ProgramMs));
        QTRY_VERIFY_WITH_TIMEOUT(recordsIn(path).size() >= 3, ProgramMs);
        program.terminate();
        QVERIFY(program.waitForFinished(ProgramMs));
        const QByteArray written = contentOf(path);
        QVERIFY(written.startsWith(earlier + "\r\n"));
        QCOMPARE(written.count("\xEF\xBB\xBF"), 1);
        const QStringList records = recordsIn(path);
        for (const QString& record : records.mid(2)) {
            QCOMPARE(fieldsOf(record).size(), 19);
            QCOMPARE(fieldsOf(record).at(1), QStringLiteral("255"));
        }
    }

    // Closed by SIGTERM as a desktop session ends it: the report is written all the same.
    void theDemoWritesItsReportWhenThePanelCloses() {
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("session.pdf"));
        QProcess program;
        program.start(QStringLiteral(TIRNO_PROGRAM),
                      {QStringLiteral("--demo"), QStringLiteral("--report"), path,
                       QStringLiteral("--log-readings"), dir.filePath(QStringLiteral("r.csv"))});
        QVERIFY(program.waitForStarted(ProgramMs));
        QTRY_VERIFY_WITH_TIMEOUT(recordsIn(dir.filePath(QStringLiteral("r.csv"))).size() >= 3,
                                 ProgramMs);
        QVERIFY(!QFile::exists(path));
        program.terminate();
        QVERIFY(program.waitForFinished(ProgramMs));
        QCOMPARE(program.exitCode(), 0);

        QFile json(dir.filePath(QStringLiteral("session.json")));
        QVERIFY(json.open(QIODevice::ReadOnly));
        const QJsonObject record = QJsonDocument::fromJson(json.readAll()).object();
        QVERIFY(record[QStringLiteral("validReply")].toBool());
        QCOMPARE(record[QStringLiteral("address")].toInt(), 255);
        QCOMPARE(record[QStringLiteral("instrumentADD")].toInt(), 1);
        QCOMPARE(record[QStringLiteral("port")][QStringLiteral("settings")].toString(),
                 QStringLiteral("9600,N,8,1"));
        const QJsonObject found =
            record[QStringLiteral("asFound")][QStringLiteral("values")].toObject();
        QCOMPARE(found[QStringLiteral("DS_H")].toInt(), 3000);
        QCOMPARE(found[QStringLiteral("AD_GAIN")].toInt(), 200000);
        const double display = found[QStringLiteral("显示值")].toDouble();
        QVERIFY2(display > 1234.5 - 2.4 && display < 1234.5 + 2.4,
                 qPrintable(QString::number(display)));
        QVERIFY(record[QStringLiteral("commands")].toArray().isEmpty());
        QVERIFY(!record[QStringLiteral("trend")].toArray().isEmpty());

        QProcess pdftotext;
        pdftotext.start(QStringLiteral(PDFTOTEXT_PROGRAM), {path, QStringLiteral("-")});
        QVERIFY(pdftotext.waitForFinished(ProgramMs));
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        QVERIFY2(text.contains(QStringLiteral("TIRNO calibration record")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("No write command was sent.")), qPrintable(text));
    }

    // In English the window and the report change, and the files that scripts read do not:
    // the log's header, the record's JSON keys and the trace keep their words.
    void inEnglishTheFilesStayAsTheyAre() {
        const QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("readings.csv"));
        const QString trace = dir.filePath(QStringLiteral("trace.txt"));
        const QString report = dir.filePath(QStringLiteral("session.pdf"));
        QProcess program;
        program.start(QStringLiteral(TIRNO_PROGRAM),
                      {QStringLiteral("--demo"), QStringLiteral("--language"), QStringLiteral("en"),
                       QStringLiteral("--log-readings"), log, QStringLiteral("--trace-file"), trace,
                       QStringLiteral("--report"), report});
        QVERIFY(program.waitForStarted(ProgramMs));
        QTRY_VERIFY_WITH_TIMEOUT(recordsIn(log).size() >= 3, ProgramMs);
        program.terminate();
        QVERIFY(program.waitForFinished(ProgramMs));
        QCOMPARE(program.exitCode(), 0);

        QCOMPARE(recordsIn(log).first(),
                 QStringLiteral("time,address,显示值,线性校正,AD_TOTO,AD_GAIN,AD_OFFT,frequ,mode,"
                                "BAUD,ADD,DS_H,DS_L,\"ONE, upper row\",\"ONE, lower row\",\"TWO, "
                                "upper row\",\"TWO, lower row\",\"THREE, upper row\",\"THREE, "
                                "lower row\""));
        QFile traced(trace);
        QVERIFY(traced.open(QIODevice::ReadOnly));
        const QString traceText = QString::fromUtf8(traced.readAll());
        QVERIFY2(traceText.contains(QStringLiteral(" TX FF 03 00 14 00 32 91 C5\n")),
                 qPrintable(traceText));
        QVERIFY2(traceText.contains(QStringLiteral(" accepted\n")), qPrintable(traceText));
        QVERIFY2(traceText.contains(QStringLiteral(" CLOSE ")), qPrintable(traceText));

        QFile json(dir.filePath(QStringLiteral("session.json")));
        QVERIFY(json.open(QIODevice::ReadOnly));
        const QJsonObject values =
            QJsonDocument::fromJson(json.readAll())
                .object()[QStringLiteral("asFound")][QStringLiteral("values")]
                .toObject();
        QVERIFY(values.contains(QStringLiteral("显示值")));
        QVERIFY(values.contains(QStringLiteral("线性校正")));
        QVERIFY(!values.contains(QStringLiteral("Display")));

        QProcess pdftotext;
        pdftotext.start(QStringLiteral(PDFTOTEXT_PROGRAM), {report, QStringLiteral("-")});
        QVERIFY(pdftotext.waitForFinished(ProgramMs));
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        for (const char* english : {"As found", "Display", "Linear correction"}) {
            QVERIFY2(text.contains(QLatin1String(english)), english);
        }
        QVERIFY2(!text.contains(QStringLiteral("显示值")), qPrintable(text));
    }

    // The demo polls the simulator once a second; its values are the simulator's documented
    // ones: the load at 1234.5 drifting 2.0 either way with 0.3 of noise, AD_GAIN 200000,
    // AD_OFFT 35000, frequ 5000 +- 3, the factory settings and range 1's points.
    void theDemoLogsTheSimulatorsReadings() {
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("readings.csv"));
        QProcess program;
        program.start(QStringLiteral(TIRNO_PROGRAM),
                      {QStringLiteral("--demo"), QStringLiteral("--log-readings"), path,
                       QStringLiteral("--monitor"), QStringLiteral("--trend")});
        QVERIFY(program.waitForStarted(ProgramMs));
        QTRY_VERIFY_WITH_TIMEOUT(recordsIn(path).size() >= 3, ProgramMs);
        program.terminate();
        QVERIFY(program.waitForFinished(ProgramMs));

        // The byte order mark by which Excel and LibreOffice take the file for UTF-8, and
        // the header as a CSV reader that honours it (Python's) reads it.
        QVERIFY(contentOf(path).startsWith("\xEF\xBB\xBFtime,address,"));
        QProcess reader;
        reader.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import csv, sys\n"
                                     "header = next(csv.reader(open(sys.argv[1], "
                                     "encoding='utf-8-sig', newline='')))\n"
                                     "print('|'.join(header))"),
                      path});
        QVERIFY(reader.waitForFinished(ProgramMs));
        QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(),
                 QStringLiteral("time|address|显示值|线性校正|AD_TOTO|AD_GAIN|AD_OFFT|frequ|mode|"
                                "BAUD|ADD|DS_H|DS_L|ONE, upper row|ONE, lower row|TWO, upper "
                                "row|TWO, lower row|THREE, upper row|THREE, lower row"));
        const QStringList records = recordsIn(path);
        QCOMPARE(fieldsOf(records[0]).size(), 19);
        QCOMPARE(fieldsOf(records[0]).at(2), QStringLiteral("显示值"));
        for (const QString& record : records.mid(1)) {
            const QStringList f = fieldsOf(record);
            QCOMPARE(f.size(), 19);
            const QDateTime time = QDateTime::fromString(f[0], Qt::ISODateWithMs);
            QVERIFY2(time.isValid() && f[0].contains(QLatin1Char('.')), qPrintable(f[0]));
            QVERIFY(qAbs(time.secsTo(QDateTime::currentDateTime())) < 60);
            // The panel starts at Address 255, which the simulator always answers.
            QCOMPARE(f[1], QStringLiteral("255"));
            const double display = f[2].toDouble();
            QVERIFY2(display > 1234.5 - 2.4 && display < 1234.5 + 2.4, qPrintable(f[2]));
            QVERIFY2(f[2].indexOf(QLatin1Char('.')) == f[2].size() - 2, qPrintable(f[2]));
            QCOMPARE(f[5], QStringLiteral("200000"));
            QCOMPARE(f[6], QStringLiteral("35000"));
            QVERIFY2(qAbs(f[7].toInt() - 5000) <= 3, qPrintable(f[7]));
            QCOMPARE(f.mid(11),
                     (QStringList{"3000", "0", "1000", "999", "2000", "1998", "3000", "2997"}));
        }
    }
};

QTEST_MAIN(ToolsProgramTests)
#include "tools_program_test.moc"
