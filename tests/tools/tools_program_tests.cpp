// The real tirno with its tools: the options in --help, a readings log that cannot be
// opened, and the log written while the panel polls the simulated instrument.

#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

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
        for (const char* option : {"--monitor", "--trend", "--log-readings <FILE>"}) {
            QVERIFY2(help.contains(QLatin1String(option)), option);
        }
    }

    void aLogThatCannotBeOpenedStopsTheStartInOneLine() {
        QProcess program;
        program.start(QStringLiteral(TIRNO_PROGRAM),
                      {QStringLiteral("--log-readings"), QStringLiteral("/nonexistent-dir/x.csv")});
        QVERIFY(program.waitForFinished(ProgramMs));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 2);
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        QCOMPARE(err.count(QLatin1Char('\n')), 1);
        QVERIFY2(err.startsWith(
                     QStringLiteral("tirno: --log-readings: cannot open /nonexistent-dir/x.csv: ")),
                 qPrintable(err));
        QVERIFY(err.trimmed().size() > QStringLiteral("tirno: --log-readings: cannot open "
                                                      "/nonexistent-dir/x.csv: ")
                                           .size());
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
#include "tools_program_tests.moc"
