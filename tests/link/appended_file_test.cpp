// A file the panel appends records to while the disk fills and empties again (a file size
// limit of this process stands in for the full disk), and one that an earlier run left
// without a line end.

#include "file_size_limit.h"
#include "link/traffic/appended_file.h"
#include "support/scratch_files.h"

#include <QTemporaryDir>
#include <QtTest>

namespace tirno {

using testing::contentOf;

class AppendedFileTest : public QObject {
    Q_OBJECT
private slots:
    void refusesWhatCannotBeAppendedTo_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");
        QTest::newRow("no name") << ""
                                 << "the file name is empty";
        QTest::newRow("a directory") << "/tmp"
                                     << "/tmp is a directory";
        QTest::newRow("in no directory") << "/nonexistent-dir/x"
                                         << "cannot open /nonexistent-dir/x: No such file or "
                                            "directory";
    }

    void refusesWhatCannotBeAppendedTo() {
        QFETCH(QString, path);
        QFETCH(QString, error);
        AppendedFile file(QStringLiteral("the log"), "\n");
        QString said;
        QVERIFY(!file.openForAppending(path, said));
        QCOMPARE(said, error);
        QVERIFY(!file.isOpen());
    }

    // A full disk from the start: the first record is told lost, the next ones are tried
    // and lost without a word more, and the writer is never told of a failure.
    void aFileThatTakesNothingIsToldOnce() {
        AppendedFile file(QStringLiteral("the log"), "\n");
        QString error;
        QVERIFY2(file.openForAppending(QStringLiteral("/dev/full"), error), qPrintable(error));
        QStringList notices;
        file.setNotice([&](const QString& text) { notices << text; });
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(file.write("a record\n"), qint64(9));
        }
        QVERIFY(file.failing());
        QCOMPARE(notices, QStringList{QStringLiteral(
                              "the log /dev/full cannot be written: No space left on device; the "
                              "panel goes on and tries again with every record")});
    }

    // The disk fills in the middle of a record and has room again two records later.
    void aRecordCutShortEndsItsLineAndTheLossIsCounted() {
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.txt"));
        AppendedFile file(QStringLiteral("the log"), "\r\n");
        QString error;
        QVERIFY2(file.openForAppending(path, error), qPrintable(error));
        QStringList notices;
        file.setNotice([&](const QString& text) { notices << text; });
        file.write("first\r\n");
        {
            const FileSizeLimit limit(10); // "first\r\n" and three bytes more
            QVERIFY(limit.set());
            file.write("second\r\n");
            file.write("third\r\n");
            QCOMPARE(notices.size(), 1);
            QVERIFY2(
                notices[0].startsWith(
                    QStringLiteral("the log %1 cannot be written: File too large; ").arg(path)),
                qPrintable(notices[0]));
        }
        file.write("fourth\r\n");
        file.write("fifth\r\n");
        QVERIFY(!file.failing());
        QCOMPARE(notices.size(), 2);
        QCOMPARE(notices[1], QStringLiteral("the log %1 is written again; 2 records before this "
                                            "one were lost")
                                 .arg(path));
        QCOMPARE(contentOf(path), QByteArray("first\r\nsec\r\nfourth\r\nfifth\r\n"));
    }

    // A run that died in the middle of a line, or an editor that dropped the last line end:
    // the first new record still starts a line of its own.
    void aLastLineWithoutItsLineEndIsEndedFirst_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("no line end")
            << QByteArray("header\r\n2026,25") << QByteArray("header\r\n2026,25\r\nnew\r\n");
        QTest::newRow("cut between CR and LF")
            << QByteArray("header\r\n2026,255\r") << QByteArray("header\r\n2026,255\r\nnew\r\n");
        QTest::newRow("a whole last line")
            << QByteArray("header\r\n") << QByteArray("header\r\nnew\r\n");
        QTest::newRow("an empty file") << QByteArray() << QByteArray("new\r\n");
    }
    void aLastLineWithoutItsLineEndIsEndedFirst() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("readings.csv"));
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write(before);
        earlier.close();
        AppendedFile file(QStringLiteral("the log"), "\r\n");
        QString error;
        QVERIFY2(file.openForAppending(path, error), qPrintable(error));
        file.write("new\r\n");
        QCOMPARE(contentOf(path), after);
    }
};

} // namespace tirno

QTEST_GUILESS_MAIN(tirno::AppendedFileTest)
#include "appended_file_test.moc"
