// The real tirno with its tools: the options in --help, a readings log or a report that
// cannot be written at start, a log that fills the disk later, the log written while the
// panel polls the simulated instrument, and the report written when the panel closes.

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

namespace {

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

} // namespace

class ToolsProgramTests : public QObject {
    Q_OBJECT
private slots:
    void helpListsTheTools() {
        QProcess program;
        program.start(QStringLiteral(TIRNO_PROGRAM), {QStringLiteral("--help")});
        QVERIFY(program.waitForFinished(ProgramMs));
        const QString help = QString::fromLocal8Bit(program.readAllStandardOutput());
        for (const char* option :
             {"--monitor", "--trend", "--log-readings <FILE>", "--report <FILE.pdf>"}) {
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

    void aReportThatCannotBeWrittenStopsTheStartInOneLine() {
        QProcess program;
        program.start(QStringLiteral(TIRNO_PROGRAM),
                      {QStringLiteral("--report"), QStringLiteral("/nonexistent-dir/r.pdf")});
        QVERIFY(program.waitForFinished(ProgramMs));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 2);
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        QCOMPARE(err.count(QLatin1Char('\n')), 1);
        QVERIFY2(err.startsWith(
                     QStringLiteral("tirno: --report: cannot write /nonexistent-dir/r.pdf: ")),
                 qPrintable(err));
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
