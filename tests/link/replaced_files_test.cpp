// Files replaced whole, all of them or none: on a disk whose file size limit stops a write
// (any user), on a small tmpfs that fills between the first file and the second (root only:
// mounting one needs it), and with a rename that the kernel refuses.

#include "file_size_limit.h"
#include "link/traffic/replaced_files.h"
#include "support/scratch_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace tirno {
namespace {

using testing::contentOf;
using testing::namesIn;
using testing::writeFile;

// An earlier report and record, as a previous run left them.
struct EarlierFiles {
    QTemporaryDir dir;
    QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    QString json = dir.filePath(QStringLiteral("r.json"));
    QByteArray pdfBytes = QByteArray(40 * 1024, 'p');
    QByteArray jsonBytes = QByteArray(8 * 1024, 'j');

    bool write() { return writeFile(pdf, pdfBytes) && writeFile(json, jsonBytes); }
    bool unchanged() const { return contentOf(pdf) == pdfBytes && contentOf(json) == jsonBytes; }
};

// A tmpfs of `bytes` mounted over a directory of its own while it lives.
class SmallFileSystem {
public:
    explicit SmallFileSystem(qint64 bytes) {
        const QByteArray options = "size=" + QByteArray::number(bytes);
        mounted_ = ::mount("tirno-test", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0,
                           options.constData()) == 0;
    }
    ~SmallFileSystem() {
        if (mounted_) {
            ::umount(QFile::encodeName(dir_.path()).constData());
        }
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool mounted() const { return mounted_; }
    bool remountReadOnly() const {
        return ::mount("tirno-test", QFile::encodeName(dir_.path()).constData(), "tmpfs",
                       MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    QString filePath(const QString& name) const { return dir_.filePath(name); }
    QString path() const { return dir_.path(); }
    qint64 freeBytes() const {
        struct statvfs status {};
        ::statvfs(QFile::encodeName(dir_.path()).constData(), &status);
        return static_cast<qint64>(status.f_bavail) * static_cast<qint64>(status.f_frsize);
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

} // namespace

class ReplacedFilesTest : public QObject {
    Q_OBJECT
private slots:
    void everyFileIsReplacedWholeAndNothingIsLeftBeside() {
        EarlierFiles earlier;
        QVERIFY(earlier.write());
        QVERIFY(QFile::setPermissions(earlier.pdf,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        const QString fresh = earlier.dir.filePath(QStringLiteral("new.txt"));
        QString error;
        QVERIFY2(replaceFilesWhole({{earlier.pdf, "the new report"},
                                    {earlier.json, "{}"},
                                    {fresh, "a file that was not there"}},
                                   error),
                 qPrintable(error));
        QCOMPARE(contentOf(earlier.pdf), QByteArray("the new report"));
        QCOMPARE(contentOf(earlier.json), QByteArray("{}"));
        QCOMPARE(contentOf(fresh), QByteArray("a file that was not there"));
        // A replaced file keeps its permissions; a new one gets the usual ones.
        struct stat replaced {};
        QCOMPARE(::stat(QFile::encodeName(earlier.pdf).constData(), &replaced), 0);
        QCOMPARE(replaced.st_mode & 0777, mode_t(0640));
        const mode_t mask = ::umask(0);
        ::umask(mask);
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(fresh).constData(), &status), 0);
        QCOMPARE(status.st_mode & 0777, 0666 & ~mask);
        QCOMPARE(namesIn(earlier.dir.path()), (QStringList{"new.txt", "r.json", "r.pdf"}));
    }

    // A file size limit stops the write of one of the two, at the first byte beyond it.
    void aWriteThatFailsReplacesNothing_data() {
        QTest::addColumn<int>("pdfSize");
        QTest::addColumn<int>("jsonSize");
        QTest::addColumn<QString>("failed");
        QTest::newRow("the first file") << 100'000 << 1'000 << "r.pdf";
        QTest::newRow("the second file") << 1'000 << 100'000 << "r.json";
    }
    void aWriteThatFailsReplacesNothing() {
        QFETCH(int, pdfSize);
        QFETCH(int, jsonSize);
        QFETCH(QString, failed);
        EarlierFiles earlier;
        QVERIFY(earlier.write());
        QString error;
        {
            const FileSizeLimit limit(50'000);
            QVERIFY(limit.set());
            QVERIFY(!replaceFilesWhole({{earlier.pdf, QByteArray(pdfSize, 'P')},
                                        {earlier.json, QByteArray(jsonSize, 'J')}},
                                       error));
        }
        QCOMPARE(error, QStringLiteral("%1: File too large; nothing was replaced")
                            .arg(earlier.dir.filePath(failed)));
        QVERIFY(earlier.unchanged());
        QCOMPARE(namesIn(earlier.dir.path()), (QStringList{"r.json", "r.pdf"}));
    }

    // The disk has room for the new PDF but not for the JSON after it.
    void aDiskThatFillsBetweenTheTwoReplacesNothing() {
        SmallFileSystem disk(256 * 1024);
        if (!disk.mounted()) {
            QSKIP("mounting a small tmpfs needs root");
        }
        const QString pdf = disk.filePath(QStringLiteral("r.pdf"));
        const QString json = disk.filePath(QStringLiteral("r.json"));
        const QByteArray pdfBefore(40 * 1024, 'p');
        const QByteArray jsonBefore(8 * 1024, 'j');
        QVERIFY(writeFile(pdf, pdfBefore) && writeFile(json, jsonBefore));
        // 64 KiB left: the new PDF's 60 KiB fit, the JSON's 40 KiB do not.
        QVERIFY(writeFile(disk.filePath(QStringLiteral("other")),
                          QByteArray(disk.freeBytes() - 64 * 1024, 'o')));
        QCOMPARE(disk.freeBytes(), 64 * 1024);

        QString error;
        QVERIFY(!replaceFilesWhole(
            {{pdf, QByteArray(60 * 1024, 'P')}, {json, QByteArray(40 * 1024, 'J')}}, error));
        QCOMPARE(error, json + QStringLiteral(": No space left on device; nothing was replaced"));
        QCOMPARE(contentOf(pdf), pdfBefore);
        QCOMPARE(contentOf(json), jsonBefore);
        QCOMPARE(namesIn(disk.path()), (QStringList{"other", "r.json", "r.pdf"}));
        QCOMPARE(disk.freeBytes(), 64 * 1024);
    }

    // The second file cannot take its rename (a directory has appeared at its path): the
    // first, already renamed, is put back, or removed when it was not there before.
    void aRenameThatFailsPutsBackWhatWasRenamedBefore_data() {
        QTest::addColumn<bool>("firstExisted");
        QTest::newRow("an earlier report put back") << true;
        QTest::newRow("a new report removed") << false;
    }
    void aRenameThatFailsPutsBackWhatWasRenamedBefore() {
        QFETCH(bool, firstExisted);
        const QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
        const QString json = dir.filePath(QStringLiteral("r.json"));
        if (firstExisted) {
            QVERIFY(writeFile(pdf, "the earlier report"));
        }
        QVERIFY(QDir().mkpath(json + QStringLiteral("/inside")));
        QString error;
        QVERIFY(!replaceFilesWhole({{pdf, "the new report"}, {json, "{}"}}, error));
        QCOMPARE(error, json + QStringLiteral(": Is a directory; nothing was replaced"));
        if (firstExisted) {
            QCOMPARE(contentOf(pdf), QByteArray("the earlier report"));
        } else {
            QVERIFY(!QFile::exists(pdf));
        }
        const QStringList left =
            firstExisted ? QStringList{"r.json", "r.pdf"} : QStringList{"r.json"};
        QCOMPARE(namesIn(dir.path()), left);
    }

    // An earlier report on a medium that has become read-only: its file opens for writing
    // no more, and its directory takes no new file.
    void aDirectoryThatTakesNoFileIsNamed() {
        SmallFileSystem disk(64 * 1024);
        if (!disk.mounted()) {
            QSKIP("mounting a small tmpfs needs root");
        }
        const QString file = disk.filePath(QStringLiteral("r.pdf"));
        QVERIFY(!cannotReplaceAt(file));
        QVERIFY(writeFile(file, "the earlier report"));
        QVERIFY(disk.remountReadOnly());
        QCOMPARE(cannotReplaceAt(file),
                 std::optional<QString>(QStringLiteral("Read-only file system")));
        QString error;
        QVERIFY(!replaceFilesWhole({{file, "the new report"}}, error));
        QCOMPARE(error, file + QStringLiteral(": Read-only file system; nothing was replaced"));
        QCOMPARE(contentOf(file), QByteArray("the earlier report"));
    }

    void whatIsNotARegularFileIsNamed_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("kind");
        QTest::newRow("/dev/null") << "/dev/null"
                                   << "a character device";
        QTest::newRow("/tmp") << "/tmp"
                              << "a directory";
    }
    void whatIsNotARegularFileIsNamed() {
        QFETCH(QString, path);
        QFETCH(QString, kind);
        QCOMPARE(notARegularFile(path), std::optional<QString>(kind));
    }

    void aRegularFileOrNothingIsNotNamed() {
        const QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("f"));
        QVERIFY(writeFile(file, "x"));
        QVERIFY(!notARegularFile(file));
        QVERIFY(!notARegularFile(dir.filePath(QStringLiteral("missing"))));
        QVERIFY(QFile::link(file, dir.filePath(QStringLiteral("link"))));
        QVERIFY(!notARegularFile(dir.filePath(QStringLiteral("link"))));
    }
};

} // namespace tirno

QTEST_GUILESS_MAIN(tirno::ReplacedFilesTest)
#include "replaced_files_test.moc"
