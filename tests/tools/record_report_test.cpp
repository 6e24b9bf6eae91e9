// The record's report as a technician and a script read it: the PDF's text as pdftotext
// (poppler) extracts it, and the JSON beside it parsed. The record is fed as the panel
// feeds it, with replies written by libmodbus and write commands built by hand.

#include "fixtures/libmodbus_replies.h"
#include "record_events.h"
#include "report_text.h"
#include "tools/record/calibration_record.h"
#include "tools/record/record_json.h"
#include "tools/record/record_report.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

namespace tirno::testing {
namespace {

constexpr qint64 SecondMs = 1000;

// A session: the port opened, twelve replies like libmodbus's reply A, a gather of R_2, a
// settings SAVE whose DS_H the instrument ignores and whose BAUD it refuses, replies like
// reply B, and a correction SAVE that reply B confirms.
void recordASession(CalibrationRecord& record) {
    record.observe(eventOf(TrafficKind::Opened, {}, "/dev/ttyUSB0 9600,N,8,1"));
    for (int second = 1; second <= 12; ++second) {
        record.observe(receivedOf(fixtures::ReplyA, moment(second * SecondMs)));
    }
    record.commandEnded(gatherOf(2, moment(12'500)));
    record.commandEnded(commandOf(CommandButton::SettingsSave,
                                  {writeOf(5, 500, "DS_H"), writeOf(6, 256, "DS_L"),
                                   writeOf(7, 9, "BAUD", WriteAnswer::Refused, 3),
                                   writeOf(8, 255, "ADD"), storeWrite()},
                                  moment(14'000), 1));
    for (int second = 15; second <= 18; ++second) {
        record.observe(receivedOf(fixtures::ReplyB, moment(second * SecondMs)));
    }
    record.commandEnded(correctionSaveOf({300, 0, 65535, 1, 2, 3}, moment(19'000)));
    record.observe(receivedOf(fixtures::ReplyB, moment(20'000)));
    record.observe(eventOf(TrafficKind::Closed, {}, "/dev/ttyUSB0", moment(21'000)));
}

} // namespace

class RecordReportTest : public QObject {
    Q_OBJECT
private slots:
    void thePdfShowsTheSession() {
        CalibrationRecord record;
        recordASession(record);
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.pdf"));
        QString error;
        QVERIFY2(writeRecordReport(recordJson(record, moment(30'000), QStringLiteral("1.0.0")),
                                   path, error),
                 qPrintable(error));
        const QString text = pdfText(path);
        QVERIFY(!text.isEmpty());

        const QStringList lines{
            // The header.
            "TIRNO calibration record", "Made 2026-12-22 08:30:45", "Port /dev/ttyUSB0 9600,N,8,1",
            "Address 1", "Instrument's ADD 255", "Panel tirno 1.0.0",
            // As found beside as left, each change marked.
            "Value As found As left", "time 2026-12-22 08:30:16 2026-12-22 08:30:35",
            "显示值 1234.5 -427819007.9 changed", "AD_GAIN 65538 0 changed", "BAUD 3 5 changed",
            "DS_H 1000 65535 changed", "DS_L 7 256 changed", "ONE, upper row 11 300 changed",
            "AD_OFFT 0 0",
            "Correction values (found: the range the instrument held; left: range 2)",
            // The writes with their answers and checks.
            "2026-12-22 08:30:27 gather to address 1", "10 command 41 accepted",
            "2026-12-22 08:30:29 settings SAVE to address 1", "5 DS_H 500 accepted",
            "7 BAUD 9 refused (exception 03: illegal data value)", "10 command 66 accepted",
            "Check: DIFFERS: the 3 replies after the command do not show every value written.",
            "DS_H 500 65535 DIFFERS", "BAUD 9 5 DIFFERS", "DS_L 256 256 as written",
            "2026-12-22 08:30:34 correction SAVE to address 1, into range 2",
            "Check: confirmed: reply 1 after the command shows every value written.",
            "THREE, lower row 3 3 as written",
            // The readings over the ten seconds before the gather's click: 2.5 s to 12.5 s.
            "08:30:27 R_2 10 显示值 1234.50 0.00 1234.5 1234.5",
            "AD_TOTO 4294967295.0 0.0 4294967295 4294967295", "Trend of the session",
            "2026-12-22 08:30:15 opened: /dev/ttyUSB0 9600,N,8,1",
            "2026-12-22 08:30:36 closed: /dev/ttyUSB0"};
        for (const QString& line : lines) {
            QVERIFY2(hasLine(text, line),
                     qPrintable(QStringLiteral("no line \"%1\" in:\n%2").arg(line, text)));
        }
    }

    void theJsonHoldsTheSameSession() {
        CalibrationRecord record;
        recordASession(record);
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.pdf"));
        QString error;
        QVERIFY2(writeRecordReport(recordJson(record, moment(30'000), QStringLiteral("1.0.0")),
                                   path, error),
                 qPrintable(error));
        const QJsonObject json = jsonIn(dir.filePath(QStringLiteral("record.json")));

        QCOMPARE(json["record"].toString(), QStringLiteral("TIRNO calibration record"));
        QCOMPARE(json["format"].toInt(), 1);
        QCOMPARE(json["made"].toString(), QStringLiteral("2026-12-22T08:30:45.123+01:00"));
        QCOMPARE(json["panelVersion"].toString(), QStringLiteral("1.0.0"));
        QCOMPARE(json["port"]["device"].toString(), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(json["port"]["settings"].toString(), QStringLiteral("9600,N,8,1"));
        QCOMPARE(json["address"].toInt(), 1);
        QCOMPARE(json["instrumentADD"].toInt(), 255);
        QVERIFY(json["validReply"].toBool());

        const QJsonObject found = json["asFound"].toObject();
        QCOMPARE(found["time"].toString(), QStringLiteral("2026-12-22T08:30:16.123+01:00"));
        QCOMPARE(found["address"].toInt(), 1);
        QVERIFY(found["correctionRange"].isNull());
        QCOMPARE(found["values"]["显示值"].toDouble(), 1234.5);
        QCOMPARE(found["values"]["线性校正"].toDouble(), -1.0);
        QCOMPARE(found["values"]["AD_TOTO"].toInteger(), 4294967295LL);
        QCOMPARE(found["values"]["DS_H"].toInt(), 1000);
        QCOMPARE(found["values"]["ONE, upper row"].toInt(), 11);
        const QJsonObject left = json["asLeft"].toObject();
        QCOMPARE(left["values"]["显示值"].toDouble(), -427819007.9);
        QCOMPARE(left["values"]["DS_H"].toInt(), 65535);
        QCOMPARE(left["correctionRange"].toInt(), 2);
        QCOMPARE(left["values"].toObject().size(), 17);
        QVERIFY(json["changed"].toArray().contains(QStringLiteral("DS_H")));
        QVERIFY(!json["changed"].toArray().contains(QStringLiteral("AD_OFFT")));
        QCOMPARE(json["gatherSpanSeconds"].toInt(), 10);

        const QJsonArray commands = json["commands"].toArray();
        QCOMPARE(commands.size(), 3);
        QCOMPARE(commands[0]["button"].toString(), QStringLiteral("gather"));
        QCOMPARE(commands[0]["gather"]["range"].toInt(), 2);
        QCOMPARE(commands[0]["gather"]["readings"].toInt(), 10);
        QCOMPARE(commands[0]["gather"]["显示值"]["mean"].toDouble(), 1234.5);
        QCOMPARE(commands[0]["gather"]["显示值"]["standardDeviation"].toDouble(), 0.0);
        QCOMPARE(commands[0]["gather"]["AD_TOTO"]["maximum"].toDouble(), 4294967295.0);
        QCOMPARE(commands[0]["gather"]["from"].toString(),
                 QStringLiteral("2026-12-22T08:30:17.623+01:00"));
        QVERIFY(commands[0]["check"].isNull());

        const QJsonObject save = commands[1].toObject();
        QCOMPARE(save["button"].toString(), QStringLiteral("settings SAVE"));
        QCOMPARE(save["time"].toString(), QStringLiteral("2026-12-22T08:30:29.123+01:00"));
        QCOMPARE(save["address"].toInt(), 1);
        QVERIFY(save["complete"].toBool());
        const QJsonArray writes = save["writes"].toArray();
        QCOMPARE(writes.size(), 5);
        QCOMPARE(writes[0]["register"].toInt(), 5);
        QCOMPARE(writes[0]["value"].toInt(), 500);
        QCOMPARE(writes[0]["field"].toString(), QStringLiteral("DS_H"));
        QCOMPARE(writes[0]["answer"].toString(), QStringLiteral("accepted"));
        QVERIFY(!writes[0].toObject().contains("exceptionCode"));
        QCOMPARE(writes[2]["answer"].toString(), QStringLiteral("refused"));
        QCOMPARE(writes[2]["exceptionCode"].toInt(), 3);
        QCOMPARE(writes[2]["exception"].toString(), QStringLiteral("illegal data value"));
        QCOMPARE(save["check"]["verdict"].toString(), QStringLiteral("differs"));
        QCOMPARE(save["check"]["replies"].toInt(), 3);
        QCOMPARE(save["check"]["decided"].toString(),
                 QStringLiteral("2026-12-22T08:30:32.123+01:00"));
        const QJsonArray checked = save["check"]["values"].toArray();
        QCOMPARE(checked.size(), 4);
        QCOMPARE(checked[0].toObject(), (QJsonObject{{"field", "DS_H"},
                                                     {"register", 5},
                                                     {"written", 500},
                                                     {"reported", 65535},
                                                     {"matches", false}}));
        QCOMPARE(checked[1]["matches"].toBool(), true);

        QCOMPARE(commands[2]["check"]["verdict"].toString(), QStringLiteral("confirmed"));
        QCOMPARE(commands[2]["correctionRange"].toInt(), 2);

        const QJsonArray events = json["portEvents"].toArray();
        QCOMPARE(events.size(), 2);
        QCOMPARE(events[1]["event"].toString(), QStringLiteral("closed"));
        const QJsonArray trend = json["trend"].toArray();
        QCOMPARE(trend.size(), 17);
        QCOMPARE(trend[0]["time"].toString(), QStringLiteral("2026-12-22T08:30:16.000+01:00"));
        QCOMPARE(trend[0]["显示值"].toArray(), (QJsonArray{1234.5, 1234.5}));
        QCOMPARE(trend[16]["AD_TOTO"].toArray(), (QJsonArray{0.0, 0.0}));
    }

    // Zeros would read as a weighed zero: a report with no reply says there is none.
    void aReportBeforeAnyValidReplySaysSo() {
        CalibrationRecord record;
        record.observe(eventOf(TrafficKind::Opened, {}, "/dev/ttyUSB0 9600,N,8,1"));
        record.observe(receivedOf(withBadCrc(fixtures::ReplyA), moment(500)));
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("empty.pdf"));
        QString error;
        QVERIFY2(writeRecordReport(recordJson(record, moment(1000), QStringLiteral("1.0.0")), path,
                                   error),
                 qPrintable(error));

        const QString text = pdfText(path);
        QVERIFY2(text.contains(QStringLiteral("No valid reply from the instrument yet.")),
                 qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("As found")), qPrintable(text));
        for (const char* value : {"显示值", "AD_TOTO", "DS_H", "ONE, upper row"}) {
            QVERIFY2(!text.contains(QString::fromUtf8(value)), qPrintable(text));
        }
        QVERIFY(hasLine(text, QStringLiteral("Address (no valid reply)")));
        QVERIFY(hasLine(text, QStringLiteral("No write command was sent.")));

        const QJsonObject json = jsonIn(dir.filePath(QStringLiteral("empty.json")));
        QCOMPARE(json["validReply"].toBool(true), false);
        QVERIFY(json["asFound"].isNull());
        QVERIFY(json["asLeft"].isNull());
        QVERIFY(json["address"].isNull());
        QVERIFY(json["instrumentADD"].isNull());
        QVERIFY(json["trend"].toArray().isEmpty());
        QCOMPARE(json["port"]["device"].toString(), QStringLiteral("/dev/ttyUSB0"));
    }

    void theJsonIsNamedAfterThePdf_data() {
        QTest::addColumn<QString>("pdf");
        QTest::addColumn<QString>("json");
        QTest::newRow(".pdf") << "/tmp/r.pdf"
                              << "/tmp/r.json";
        QTest::newRow(".PDF") << "/tmp/r.PDF"
                              << "/tmp/r.json";
        QTest::newRow("no suffix") << "/tmp/r"
                                   << "/tmp/r.json";
        QTest::newRow("another suffix") << "/tmp/r.pdf.old"
                                        << "/tmp/r.pdf.old.json";
    }
    void theJsonIsNamedAfterThePdf() {
        QFETCH(QString, pdf);
        QFETCH(QString, json);
        QCOMPARE(reportJsonPath(pdf), json);
    }

    void aPathThatCannotBeWrittenIsNamed() {
        CalibrationRecord record;
        QString error;
        const QString path = QStringLiteral("/nonexistent-dir/record.pdf");
        QVERIFY(!reportPathsWritable(path, error));
        QVERIFY2(error.startsWith(QStringLiteral("/nonexistent-dir/record.pdf: ")),
                 qPrintable(error));
        error.clear();
        QVERIFY(!writeRecordReport(recordJson(record, moment(), {}), path, error));
        QVERIFY2(error.contains(QStringLiteral("/nonexistent-dir/record.")), qPrintable(error));
    }

    // Asked at start, before any report exists: nothing is left behind, nothing is spoilt.
    void askingWhetherAPathCanBeWrittenChangesNothing() {
        const QTemporaryDir dir;
        const QString fresh = dir.filePath(QStringLiteral("new.pdf"));
        QString error;
        QVERIFY2(reportPathsWritable(fresh, error), qPrintable(error));
        QVERIFY(!QFile::exists(fresh));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("new.json"))));

        const QString earlier = dir.filePath(QStringLiteral("earlier.pdf"));
        QFile file(earlier);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("an earlier report");
        file.close();
        QVERIFY2(reportPathsWritable(earlier, error), qPrintable(error));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("an earlier report"));
    }
};

} // namespace tirno::testing

QTEST_MAIN(tirno::testing::RecordReportTest)
#include "record_report_test.moc"
