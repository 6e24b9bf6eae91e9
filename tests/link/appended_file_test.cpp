// A file the panel appends records to while the disk fills and empties again: a file size
// limit of this process stands in for the full disk, since writes beyond it fail as writes to
// a full disk do, and a record that crosses it is cut short as one that meets the last free
// block.

#include "link/traffic/appended_file.h"

#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

namespace tirno {
namespace {

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lowers this process's file size limit for as long as it lives. Without SIGXFSZ ignored a
// write beyond the limit would end the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &before_);
        const rlimit lowered{bytes, before_.rlim_max};
        set_ = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        ::signal(SIGXFSZ, SIG_DFL);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool set() const { return set_; }

private:
    rlimit before_{};
    bool set_ = false;
};

} // namespace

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
        QCOMPARE(contentsOf(path), QByteArray("first\r\nsec\r\nfourth\r\nfifth\r\n"));
    }
};

} // namespace tirno

QTEST_GUILESS_MAIN(tirno::AppendedFileTest)
#include "appended_file_test.moc"
