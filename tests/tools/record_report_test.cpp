// The record's report as a technician and a script read it: the PDF's text as pdftotext
// (poppler) extracts it, and the JSON beside it parsed. The record is fed as the panel
// feeds it, with replies written by libmodbus and write commands built by hand.

#include "fixtures/libmodbus_replies.h"
#include "record_events.h"
#include "report_text.h"
#include "support/scratch_files.h"
#include "tools/record/calibration_record.h"
#include "tools/record/record_json.h"
#include "tools/record/record_report.h"

#include <QBuffer>
#include <QJsonArray>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace tirno::testing {
namespace {

constexpr qint64 SecondMs = 1000;

// A session: the port opened, twelve replies like libmodbus's reply A, a gather of R_2, a
// settings SAVE whose DS_H the instrument ignores and whose BAUD it refuses, replies like
// reply B, and a correction SAVE that reply B confirms.
void recordASession(CalibrationRecord& record) {
    // One string carries both the device and its settings; the JSON is expected to hold them
    // apart, split at the space.
    record.observe(eventOf(TrafficKind::Opened, {}, "/dev/ttyUSB0 9600,N,8,1"));
    for (int second = 1; second <= 12; ++second) {
        record.observe(receivedOf(fixtures::ReplyA, moment(second * SecondMs)));
    }
    // The click at 12.5 s looks back ten seconds to 2.5 s, so the replies at 3 s to 12 s count,
    // ten in all, and those at 1 s and 2 s do not. Moving the click or the replies changes the
    // expected number of readings.
    record.commandEnded(gatherOf(2, moment(12'500)));
    // Reply B later reports DS_H 65535, DS_L 256, BAUD 5 and ADD 255. Against the values written
    // here, DS_L and ADD match while DS_H and BAUD differ, so one command covers both outcomes,
    // and an accepted write that had no effect as well as a refused one.
    record.commandEnded(commandOf(CommandButton::SettingsSave,
                                  {writeOf(5, 500, "DS_H"), writeOf(6, 256, "DS_L"),
                                   writeOf(7, 9, "BAUD", WriteAnswer::Refused, 3),
                                   writeOf(8, 255, "ADD"), storeWrite()},
                                  moment(14'000), 1));
    // Three replies settle the check of the SAVE at 14 s, so it is decided at 17 s. The fourth, at
    // 18 s, must not move that time or raise the count of replies.
    for (int second = 15; second <= 18; ++second) {
        record.observe(receivedOf(fixtures::ReplyB, moment(second * SecondMs)));
    }
    // These six values are the ones reply B already reports, so the single reply at 20 s is enough
    // to confirm them. The command itself names no range: the report takes range 2 from the gather
    // before it.
    record.commandEnded(correctionSaveOf({300, 0, 65535, 1, 2, 3}, moment(19'000)));
    record.observe(receivedOf(fixtures::ReplyB, moment(20'000)));
    record.observe(eventOf(TrafficKind::Closed, {}, "/dev/ttyUSB0", moment(21'000)));
}

// A report as the panel writes it: its PDF and JSON, in `dir`.
QString ownReportIn(const QTemporaryDir& dir, const QString& name) {
    const QString path = dir.filePath(name + QStringLiteral(".pdf"));
    QString error;
    CalibrationRecord record;
    recordASession(record);
    if (!writeRecordReport(recordJson(record, moment(30'000), QStringLiteral("1.0.0")), path,
                           ForeignFiles::Kept, error)) {
        qWarning("%s", qPrintable(error));
    }
    return path;
}

// A PDF of another program's: Qt's writer too, with another title and creator.
QByteArray foreignPdf() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(QStringLiteral("Delivery note 4711"));
        writer.setCreator(QStringLiteral("LibreOffice 7.4"));
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("TIRNO calibration record"));
    }
    return bytes;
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
                                   path, ForeignFiles::Kept, error),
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
                                   path, ForeignFiles::Kept, error),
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
                                   ForeignFiles::Kept, error),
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
        // Only a .pdf at the very end, in either case, is replaced. Here it stands in the middle,
        // so .json is added to the full name.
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
        const auto refusal = reportRefusal(path, ForeignFiles::Kept);
        QVERIFY(refusal);
        QVERIFY2(
            refusal->text.startsWith(QStringLiteral("cannot write /nonexistent-dir/record.pdf: ")),
            qPrintable(refusal->text));
        QVERIFY(!refusal->foreign);
        QVERIFY(
            !writeRecordReport(recordJson(record, moment(), {}), path, ForeignFiles::Kept, error));
        QVERIFY2(error.contains(QStringLiteral("/nonexistent-dir/record.")), qPrintable(error));
    }

    // Asked at start, before any report exists: nothing is left behind, nothing is spoilt.
    void askingWhetherAPathCanBeWrittenChangesNothing() {
        const QTemporaryDir dir;
        const QString fresh = dir.filePath(QStringLiteral("new.pdf"));
        QVERIFY(!reportRefusal(fresh, ForeignFiles::Kept));
        QVERIFY(!QFile::exists(fresh));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("new.json"))));

        const QString earlier = dir.filePath(QStringLiteral("earlier.pdf"));
        QString error;
        QVERIFY2(
            writeRecordReport(recordJson(CalibrationRecord(), moment(), QStringLiteral("1.0.0")),
                              earlier, ForeignFiles::Kept, error),
            qPrintable(error));
        const QByteArray before = contentOf(earlier);
        QVERIFY(!reportRefusal(earlier, ForeignFiles::Kept));
        QCOMPARE(contentOf(earlier), before);
    }

    // Told by what is in the file, never by its name: a technician's own files beside the
    // reports are not taken for reports.
    void onlyThePanelsOwnFilesCountAsItsReports() {
        const QTemporaryDir dir;
        const QString own = ownReportIn(dir, QStringLiteral("own"));
        const QByteArray pdf = contentOf(own);
        const QByteArray json = contentOf(reportJsonPath(own));
        QVERIFY(isOwnReportPdf(pdf));
        QVERIFY(isOwnRecordJson(json));

        const QByteArray spreadsheet = "time,address\r\n2026-12-22T08:30:15.123+01:00,255\r\n";
        for (const auto& [what, bytes] : std::initializer_list<std::pair<const char*, QByteArray>>{
                 {"another program's PDF", foreignPdf()},
                 {"a spreadsheet", spreadsheet},
                 {"an empty file", QByteArray()},
                 {"the report's JSON", json},
                 {"the report cut short", pdf.left(pdf.size() / 2).replace("%PDF-", "%PDX-")}}) {
            QVERIFY2(!isOwnReportPdf(bytes), what);
        }
        for (const auto& [what, bytes] : std::initializer_list<std::pair<const char*, QByteArray>>{
                 {"another program's JSON", R"({"record": "calibration", "format": 1})"},
                 {"the record cut short", json.left(json.size() - 10)},
                 {"without its format", R"({"record": "TIRNO calibration record"})"},
                 {"a spreadsheet", spreadsheet},
                 {"the report's PDF", pdf}}) {
            QVERIFY2(!isOwnRecordJson(bytes), what);
        }
    }

    // A spreadsheet at the report's path stays a spreadsheet unless the technician said that
    // it may go; the panel's own earlier report is replaced without asking.
    void aFileThatIsNotAReportIsReplacedOnlyWhenAllowed_data() {
        QTest::addColumn<bool>("foreignPdf");
        QTest::addColumn<bool>("foreignJson");
        QTest::addColumn<ForeignFiles>("allowed");
        QTest::addColumn<bool>("written");
        QTest::newRow("an earlier report") << false << false << ForeignFiles::Kept << true;
        QTest::newRow("a spreadsheet at the PDF's path")
            << true << false << ForeignFiles::Kept << false;
        QTest::newRow("a spreadsheet at the JSON's path")
            << false << true << ForeignFiles::Kept << false;
        QTest::newRow("the dialog asked about the PDF")
            << true << false << ForeignFiles::PdfReplaced << true;
        QTest::newRow("the dialog asked about the PDF, not the JSON")
            << false << true << ForeignFiles::PdfReplaced << false;
        QTest::newRow("--report-replace") << true << true << ForeignFiles::BothReplaced << true;
    }
    void aFileThatIsNotAReportIsReplacedOnlyWhenAllowed() {
        QFETCH(bool, foreignPdf);
        QFETCH(bool, foreignJson);
        QFETCH(ForeignFiles, allowed);
        QFETCH(bool, written);
        const QTemporaryDir dir;
        const QString path = ownReportIn(dir, QStringLiteral("r"));
        const QString json = reportJsonPath(path);
        const QByteArray spreadsheet = "DS_H,DS_L\r\n3000,0\r\n";
        if (foreignPdf) {
            QVERIFY(writeFile(path, spreadsheet));
        }
        if (foreignJson) {
            QVERIFY(writeFile(json, spreadsheet));
        }
        const QByteArray pdfBefore = contentOf(path);
        const QByteArray jsonBefore = contentOf(json);

        const auto refusal = reportRefusal(path, allowed);
        QCOMPARE(!refusal, written);
        QString error;
        CalibrationRecord record;
        QCOMPARE(writeRecordReport(recordJson(record, moment(60'000), QStringLiteral("1.0.1")),
                                   path, allowed, error),
                 written);
        if (written) {
            QVERIFY(isOwnReportPdf(contentOf(path)));
            QCOMPARE(jsonIn(json)["panelVersion"].toString(), QStringLiteral("1.0.1"));
            return;
        }
        const QString refused = foreignPdf ? path : json;
        QVERIFY(refusal->foreign);
        QCOMPARE(refusal->text,
                 QStringLiteral("%1 is not a report of tirno's; it is left as it is").arg(refused));
        QCOMPARE(error, refusal->text);
        QCOMPARE(contentOf(path), pdfBefore);
        QCOMPARE(contentOf(json), jsonBefore);
    }

    // A device, a FIFO or a directory at either path is never replaced by a regular file.
    void onlyARegularFileTakesAReport_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("atJson");
        QTest::addColumn<QString>("said");
        for (const bool atJson : {false, true}) {
            const char* where = atJson ? "at the JSON's path" : "at the PDF's path";
            QTest::addRow("a FIFO %s", where) << "fifo" << atJson << "a FIFO";
            QTest::addRow("a directory %s", where) << "directory" << atJson << "a directory";
            QTest::addRow("a character device %s", where)
                << "device" << atJson << "a character device";
            QTest::addRow("a link to nothing %s", where)
                << "dangling" << atJson << "a link to nothing";
        }
    }
    void onlyARegularFileTakesAReport() {
        QFETCH(QString, kind);
        QFETCH(bool, atJson);
        QFETCH(QString, said);
        const QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("r.pdf"));
        QString target = atJson ? reportJsonPath(path) : path;
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        } else if (kind == QLatin1String("directory")) {
            QVERIFY(QDir().mkdir(target));
        } else if (kind == QLatin1String("dangling")) {
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), target));
        } else if (::mknod(QFile::encodeName(target).constData(), S_IFCHR | 0600, makedev(1, 3)) !=
                   0) {
            // Only root makes a device node; /dev/null itself stands in for the PDF's path.
            if (atJson) {
                QSKIP("a device beside a report needs root to be made");
            }
            path = target = QStringLiteral("/dev/null");
        }
        const auto refusal = reportRefusal(path, ForeignFiles::BothReplaced);
        QVERIFY(refusal);
        QCOMPARE(refusal->text,
                 QStringLiteral("%1 is %2, not a regular file; a report goes only into a file")
                     .arg(target, said));
        QString error;
        QVERIFY(!writeRecordReport(recordJson(CalibrationRecord(), moment(), {}), path,
                                   ForeignFiles::BothReplaced, error));
        QCOMPARE(error, refusal->text);
        struct stat status {};
        QCOMPARE(::lstat(QFile::encodeName(target).constData(), &status), 0);
        QVERIFY(!S_ISREG(status.st_mode));
    }

    // A report path that is a link keeps its link: the file it leads to takes the report.
    void aLinkKeepsLeadingToTheReport() {
        const QTemporaryDir dir;
        const QString real = ownReportIn(dir, QStringLiteral("real"));
        const QString link = dir.filePath(QStringLiteral("link.pdf"));
        QVERIFY(QFile::link(real, link));
        QString error;
        QVERIFY2(writeRecordReport(recordJson(CalibrationRecord(), moment(90'000), {}), link,
                                   ForeignFiles::Kept, error),
                 qPrintable(error));
        QCOMPARE(QFileInfo(link).symLinkTarget(), real);
        QVERIFY(hasLine(pdfText(real), QStringLiteral("No valid reply from the instrument yet.")));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("link.json"))));
    }
};

} // namespace tirno::testing

QTEST_MAIN(tirno::testing::RecordReportTest)
#include "record_report_test.moc"
