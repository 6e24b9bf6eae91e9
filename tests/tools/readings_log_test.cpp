#include "fixtures/libmodbus_replies.h"
#include "tools/log/csv_field.h"
#include "tools/log/readings_log.h"
#include "traffic_events.h"

#include <QTemporaryDir>
#include <QtTest>

namespace tirno::testing {
namespace {

// The header as a technician's spreadsheet reads it: the window's captions, the three
// correction columns' rows named as the panel's messages name them.
const QString Header = QStringLiteral(
    "time,address,显示值,线性校正,AD_TOTO,AD_GAIN,AD_OFFT,frequ,mode,BAUD,ADD,DS_H,DS_L,"
    "\"ONE, upper row\",\"ONE, lower row\",\"TWO, upper row\",\"TWO, lower row\","
    "\"THREE, upper row\",\"THREE, lower row\"");

// The values libmodbus was given for each reply, as the window shows them.
const QString RecordA =
    QStringLiteral("1,1234.5,-1.0,4294967295,65538,0,5000,165,3,1,1000,7,11,12,13,14,15,16");
// The leading 1 is the address column while the ADD column further on holds 255, so a log that
// took one for the other would fail here.
const QString RecordB =
    QStringLiteral("1,-427819007.9,1677721.6,0,0,0,0,65280,5,255,65535,256,300,0,65535,1,2,3");
// Zero is a value like any other: a valid reply full of zeros still makes a record, and the first
// two readings keep their decimal as 0.0.
const QString RecordZero = QStringLiteral("1,0.0,0.0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");

// The file's records, read as UTF-8 and split at the CR LF that ends each.
QStringList recordsIn(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // The CR LF after the last record makes split() return one empty string at the end, which is
    // dropped below. An empty file gives just that string and so no records. The list is never
    // empty here, so last() is valid.
    QStringList records = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    if (records.last().isEmpty()) {
        records.removeLast();
    }
    return records;
}

} // namespace

class ReadingsLogTests : public QObject {
    Q_OBJECT
private slots:
    // Read while the log is still open: each record is on disk once it is observed.
    void oneRecordPerAcceptedReplyUnderTheCaptions() {
        // Declared before the log, so it is destroyed after it: the file is closed before its
        // directory is removed.
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("readings.csv"));
        ReadingsLog log;
        QString error;
        QVERIFY2(log.open(path, error), qPrintable(error));
        log.observe(eventOf(TrafficKind::Sent, PollRequest));
        log.observe(receivedOf(fixtures::ReplyA));
        log.observe(receivedOf(withBadCrc(fixtures::ReplyA), moment(100)));
        log.observe(receivedOf(TareWrite, moment(200)));
        log.observe(eventOf(TrafficKind::NoReply, {}, QStringLiteral("poll 2"), moment(300)));
        log.observe(receivedOf(fixtures::ReplyB, moment(1000)));
        log.observe(receivedOf(fixtures::ReplyZero, moment(61 * 60 * 1000)));

        const QStringList records = recordsIn(path);
        // Seven events give the header and three records. The request sent, the reply with a bad
        // CRC, the TareWrite frame and the missing reply add nothing.
        QCOMPARE(records.size(), 4);
        QCOMPARE(records[0], Header);
        // TZ is an hour ahead of UTC in this test.
        QCOMPARE(records[1], "2026-12-22T08:30:15.123+01:00," + RecordA);
        QCOMPARE(records[2], "2026-12-22T08:30:16.123+01:00," + RecordB);
        QCOMPARE(records[3], "2026-12-22T09:31:15.123+01:00," + RecordZero);
    }

    void theHeaderGoesOnlyIntoANewOrEmptyFile_data() {
        QTest::addColumn<QByteArray>("before"); // the file's content before the log opens it
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QStringList>("records");
        // The byte order mark goes at the start of a new file only (Qt's UTF-8 decoding,
        // as recordsIn reads, drops it).
        QTest::addColumn<QByteArray>("start");
        const QString a = "2026-12-22T08:30:15.123+01:00," + RecordA;
        const QByteArray marked = "\xEF\xBB\xBFtime,";
        QTest::newRow("a new file") << QByteArray() << false << QStringList{Header, a} << marked;
        QTest::newRow("an empty file") << QByteArray() << true << QStringList{Header, a} << marked;
        QTest::newRow("yesterday's log")
            << (Header + "\r\n" + "2026-12-21T17:00:00.000+01:00," + RecordZero + "\r\n").toUtf8()
            << true << QStringList{Header, "2026-12-21T17:00:00.000+01:00," + RecordZero, a}
            << QByteArray("time,");
    }
    void theHeaderGoesOnlyIntoANewOrEmptyFile() {
        QFETCH(QByteArray, before);
        QFETCH(bool, exists);
        QFETCH(QStringList, records);
        QFETCH(QByteArray, start);
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("readings.csv"));
        if (exists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
        }
        ReadingsLog log;
        QString error;
        QVERIFY2(log.open(path, error), qPrintable(error));
        log.observe(receivedOf(fixtures::ReplyA));
        QCOMPARE(recordsIn(path), records);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY2(bytes.startsWith(start), bytes.left(8).toHex().constData());
        QCOMPARE(bytes.count("\xEF\xBB\xBF"), start.startsWith('\xEF') ? 1 : 0);
    }

    void aSecondRunAppendsWithoutASecondHeader() {
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("readings.csv"));
        QString error;
        {
            // The inner block ends the first log, as closing the program would, before the second
            // opens the file.
            ReadingsLog first;
            QVERIFY2(first.open(path, error), qPrintable(error));
            first.observe(receivedOf(fixtures::ReplyA));
        }
        ReadingsLog second;
        QVERIFY2(second.open(path, error), qPrintable(error));
        second.observe(receivedOf(fixtures::ReplyB, moment(1000)));
        QCOMPARE(recordsIn(path), (QStringList{Header, "2026-12-22T08:30:15.123+01:00," + RecordA,
                                               "2026-12-22T08:30:16.123+01:00," + RecordB}));
    }

    void aFileThatCannotBeOpenedSaysWhy() {
        ReadingsLog log;
        QString error;
        QVERIFY(!log.open(QStringLiteral("/nonexistent-dir/x.csv"), error));
        QVERIFY(!error.isEmpty());
    }

    void fieldsAreQuotedAsRfc4180Has_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("written");
        QTest::newRow("a number stays as it is") << "-1234.5"
                                                 << "-1234.5";
        QTest::newRow("a caption stays as it is") << "显示值"
                                                  << "显示值";
        QTest::newRow("empty stays empty") << ""
                                           << "";
        QTest::newRow("a comma is quoted") << "ONE, upper row"
                                           << "\"ONE, upper row\"";
        // Each inner quote becomes two and the whole gains a pair around it, so 8 characters
        // become 12.
        QTest::newRow("a quote is doubled and quoted") << "say \"hi\""
                                                       << "\"say \"\"hi\"\"\"";
        QTest::newRow("a line feed is quoted") << "two\nlines"
                                               << "\"two\nlines\"";
        QTest::newRow("a carriage return is quoted") << "two\rlines"
                                                     << "\"two\rlines\"";
    }
    void fieldsAreQuotedAsRfc4180Has() {
        QFETCH(QString, field);
        QFETCH(QString, written);
        QCOMPARE(csvField(field), written);
        // The second field shows that the comma between fields stays outside the quotes and that
        // CR LF ends the record.
        QCOMPARE(csvRecord({field, QStringLiteral("x")}), written + ",x\r\n");
    }
};

} // namespace tirno::testing

QTEST_MAIN(tirno::testing::ReadingsLogTests)
#include "readings_log_test.moc"
