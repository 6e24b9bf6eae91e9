#include "serial_lock_file.h"

#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QStringList>
#include <QSysInfo>
#include <cerrno>
#include <signal.h>

namespace tirno {
namespace {

// The order in which Qt 6.4's QSerialPort tries them.
QStringList lockDirectories() {
    return {QStringLiteral("/var/lock"),
            QStringLiteral("/etc/locks"),
            QStringLiteral("/var/spool/locks"),
            QStringLiteral("/var/spool/uucp"),
            QStringLiteral("/tmp"),
            QStringLiteral("/var/tmp"),
            QStringLiteral("/var/lock/lockdev"),
            QStringLiteral("/run/lock"),
            QStandardPaths::writableLocation(QStandardPaths::TempLocation)};
}

bool processRuns(qint64 pid) {
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace

QString serialLockFilePath(const QString& systemLocation) {
    const QLatin1String devices("/dev/");
    QString name =
        systemLocation.startsWith(devices) ? systemLocation.mid(devices.size()) : systemLocation;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const QString& directory : lockDirectories()) {
        const QString path = directory + QStringLiteral("/LCK..") + name;
        const QFileInfo directoryInfo(directory);
        if (directoryInfo.isReadable() && (QFileInfo::exists(path) || directoryInfo.isWritable())) {
            return path;
        }
    }
    return {};
}

QString lockFileAccount(const QString& lockFile) {
    const QFileInfo file(lockFile);
    if (lockFile.isEmpty() || !file.exists()) {
        return {};
    }
    qint64 pid = 0;
    QString host;
    QString program;
    if (!QLockFile(lockFile).getLockInfo(&pid, &host, &program)) {
        return QStringLiteral("lock file %1 (owner %2) cannot be read").arg(lockFile, file.owner());
    }
    const QString holder = program.isEmpty()
                               ? QStringLiteral("process %1").arg(pid)
                               : QStringLiteral("process %1 (%2)").arg(pid).arg(program);
    if (!host.isEmpty() && host != QSysInfo::machineHostName()) {
        return QStringLiteral("lock file %1 held by %2 on host %3").arg(lockFile, holder, host);
    }
    if (processRuns(pid)) {
        return QStringLiteral("lock file %1 held by %2").arg(lockFile, holder);
    }
    // A process that died keeps its lock file. Another user's cannot be taken over, since
    // the lock directory lets only a file's owner (or root) delete it.
    const QString owner = file.owner();
    const QString removers = owner == QLatin1String("root")
                                 ? QStringLiteral("only root")
                                 : QStringLiteral("only %1 or root").arg(owner);
    return QStringLiteral("stale lock file %1 left by %2, which has ended; it belongs to %3, so "
                          "%4 can remove it")
        .arg(lockFile, holder, owner, removers);
}

} // namespace tirno
