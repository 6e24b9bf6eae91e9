#include "link/line/line_settings.h"
#include "link/line/qt_comm_facility.h"
#include "port_error_names.h"
#include "pseudo_terminal.h"
#include "session/link_settings.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using tirno::PortError;
using tirno::QtCommFacility;
using tirno::test::PseudoTerminal;

namespace {

// Set only in the child processes of the stale-lock case: what the child is to do, and to
// which path.
constexpr const char* RoleVariable = "TIRNO_LOCK_TEST_ROLE";
// The lock file's path for the role "leave-lock", the device's path for "open-as-nobody".
constexpr const char* PathVariable = "TIRNO_LOCK_TEST_PATH";

constexpr int ChildMs = 30000;

// Where Qt 6's QSerialPort on Debian keeps a device's lock: /var/lock, named LCK.. and the
// path below /dev with '/' turned into '_' (/dev/pts/3 gives LCK..pts_3).
QString debianLockFileOf(const QString& device) {
    // Drops five characters without checking them, so the argument must be the device's own path
    // below /dev and not a link elsewhere.
    QString name = device.mid(int(qstrlen("/dev/")));
    return QStringLiteral("/var/lock/LCK..") + name.replace(QLatin1Char('/'), QLatin1Char('_'));
}

void configureAsThePanelDoes(QtCommFacility& facility, const QString& device) {
    facility.setCommPort(device);
    facility.setSettings(QStringLiteral("9600,N,8,1"));
    facility.setInputLen(tirno::InputLenBytes);
    facility.setRThreshold(tirno::ReceiveThresholdBytes);
    facility.setInBufferSize(tirno::InBufferBytes);
    facility.setOutBufferSize(tirno::OutBufferBytes);
}

// Groups go first and the user last, because after setuid() the process no longer has the right to
// change its groups. There is no way back to root, so this belongs in a child process.
bool becomeNobody() {
    const passwd* nobody = ::getpwnam("nobody");
    return nobody != nullptr && ::setgroups(0, nullptr) == 0 && ::setgid(nobody->pw_gid) == 0 &&
           ::setuid(nobody->pw_uid) == 0;
}

// Runs this test function again in a child process with `role`; its QtTest report when it
// did not pass.
QString runChild(const char* role, const QString& path) {
    QProcess child;
    // The child inherits the whole environment plus the two variables. The parent's own
    // environment stays as it was, so its role remains empty.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(RoleVariable), QString::fromLatin1(role));
    environment.insert(QString::fromLatin1(PathVariable), path);
    child.setProcessEnvironment(environment);
    // Both output channels arrive in one stream, so readAll() below returns everything the child
    // wrote.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(QTest::currentTestFunction())});
    // A child that hangs is killed and then waited for again, so that it has ended before its
    // QProcess is destroyed.
    if (!child.waitForFinished(ChildMs)) {
        child.kill();
        child.waitForFinished(ChildMs);
        return QStringLiteral("the child process did not finish");
    }
    const QString report = QString::fromLocal8Bit(child.readAll());
    // QtTest exits with the number of failed tests, so zero means none failed; a crash shows in
    // the exit status. An empty report is replaced by a fixed text because an empty result means
    // success to the caller.
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        return report.isEmpty() ? QStringLiteral("the child process failed") : report;
    }
    return {};
}

} // namespace

class PortLockingTest : public QObject {
    Q_OBJECT
private slots:
    void oneLockWhicheverNameOpens_data();
    void oneLockWhicheverNameOpens();
    void staleLockOfAnotherUserIsNamed();
};

void PortLockingTest::oneLockWhicheverNameOpens_data() {
    // The rows hold names and not paths, since the terminal and its links are created anew for
    // each row.
    QTest::addColumn<QString>("firstName"); // "target", "link" or "second link"
    QTest::addColumn<QString>("secondName");
    QTest::newRow("the target held, the link refused") << "target"
                                                       << "link";
    QTest::newRow("the link held, the target refused") << "link"
                                                       << "target";
    QTest::newRow("one link held, another refused") << "link"
                                                    << "second link";
}

void PortLockingTest::oneLockWhicheverNameOpens() {
    QFETCH(QString, firstName);
    QFETCH(QString, secondName);
    if (::geteuid() != 0) {
        // Without root, QSerialPort's exclusive mode already refuses every second opener.
        QSKIP("only root opens a device held in exclusive mode, so only root can show the lock");
    }
    PseudoTerminal line;
    QVERIFY(line.isValid());
    QTemporaryDir links;
    QVERIFY(links.isValid());
    const QString link = links.filePath(QStringLiteral("tirno-a"));
    const QString secondLink = links.filePath(QStringLiteral("tirno-b"));
    QVERIFY(QFile::link(line.slavePath(), link));
    // This link points at the first link, so reaching the device from it takes two steps.
    QVERIFY(QFile::link(link, secondLink));
    // Any name other than "target" and "link" gives the second link.
    const auto path = [&](const QString& name) {
        return name == QLatin1String("target") ? line.slavePath()
               : name == QLatin1String("link") ? link
                                               : secondLink;
    };

    QtCommFacility first;
    configureAsThePanelDoes(first, path(firstName));
    first.setPortOpen(true);
    QVERIFY2(first.portOpen(), qPrintable(first.lastErrorText()));
    // Built from the target even when the facility was given a link: the lock must carry the
    // resolved name.
    const QString lockFile = debianLockFileOf(line.slavePath());
    QVERIFY2(QFileInfo::exists(lockFile), qPrintable(lockFile));

    QtCommFacility second;
    configureAsThePanelDoes(second, path(secondName));
    second.setPortOpen(true);
    QVERIFY(!second.portOpen());
    QCOMPARE(second.lastError(), PortError::Busy);
    // Both facilities live in this process, so the holder named in the text is this process's own
    // id.
    QVERIFY2(second.lastErrorText().contains(QStringLiteral("lock file %1 held by process %2")
                                                 .arg(lockFile)
                                                 .arg(QCoreApplication::applicationPid())),
             qPrintable(second.lastErrorText()));
    // Each reports the name it was given, not the device it resolved.
    QCOMPARE(first.device(), path(firstName));
    QCOMPARE(second.device(), path(secondName));

    // Closing must remove the lock file, after which the facility that was refused opens without
    // being configured again.
    first.setPortOpen(false);
    QVERIFY(!QFileInfo::exists(lockFile));
    second.setPortOpen(true);
    QVERIFY2(second.portOpen(), qPrintable(second.lastErrorText()));
    QCOMPARE(second.device(), path(secondName));
}

// Runs in three processes: the parent has no role and goes past both branches, and each child
// takes one of them.
void PortLockingTest::staleLockOfAnotherUserIsNamed() {
    const QByteArray role = qgetenv(RoleVariable);
    const QString childPath = qEnvironmentVariable(PathVariable);
    if (role == "leave-lock") {
        // Dies holding the lock, as a panel killed while it had the port open.
        QLockFile lock(childPath);
        QVERIFY(lock.tryLock(0));
        // Leaves without running destructors, so QLockFile does not remove its file. The exit code
        // 0 tells runChild() that the step succeeded.
        std::_Exit(0);
    }
    if (role == "open-as-nobody") {
        // Privileges are dropped before the facility exists, so the whole open runs as nobody.
        QVERIFY2(becomeNobody(), std::strerror(errno));
        QtCommFacility facility;
        configureAsThePanelDoes(facility, childPath);
        facility.setPortOpen(true);
        QVERIFY(!facility.portOpen());
        QCOMPARE(facility.lastError(), PortError::Busy);
        const QString lockFile = debianLockFileOf(childPath);
        // The expected text stops before the process id, which this child is not told.
        QVERIFY2(facility.lastErrorText().contains(QStringLiteral("stale lock file %1 left by "
                                                                  "process ")
                                                       .arg(lockFile)),
                 qPrintable(facility.lastErrorText()));
        QVERIFY2(facility.lastErrorText().contains(
                     QStringLiteral("belongs to root, so only root can remove it")),
                 qPrintable(facility.lastErrorText()));
        return;
    }

    // Root may remove any lock file, so the refused opener is a child running as nobody
    // and the lock file is root's.
    if (::geteuid() != 0 || ::getpwnam("nobody") == nullptr) {
        QSKIP("needs root and a user nobody: one user leaves the lock, another is refused");
    }
    PseudoTerminal line;
    QVERIFY(line.isValid());
    // Lets nobody past the file modes, so that the lock file is what stands in the way of the
    // open.
    QCOMPARE(::chmod(QFile::encodeName(line.slavePath()).constData(), 0666), 0);
    const QString lockFile = debianLockFileOf(line.slavePath());
    // The process that took the lock is gone, so the parent removes the file, also when a check
    // below fails and returns early.
    const auto removeLock = qScopeGuard([&] { QFile::remove(lockFile); });

    const QString leaving = runChild("leave-lock", lockFile);
    QVERIFY2(leaving.isEmpty(), qPrintable(leaving));
    QVERIFY2(QFileInfo::exists(lockFile), qPrintable(lockFile));
    // The next child expects the text to name root as the owner.
    QCOMPARE(QFileInfo(lockFile).ownerId(), 0u);

    const QString refused = runChild("open-as-nobody", line.slavePath());
    QVERIFY2(refused.isEmpty(), qPrintable(refused));
}

// Provides an event loop without a display, and is also where the child processes start.
QTEST_GUILESS_MAIN(PortLockingTest)
#include "port_locking_test.moc"
