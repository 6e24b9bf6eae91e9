#include "replaced_files.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tirno {
namespace {

QString reasonOf(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// A name beside `target` that no file has yet: ".NAME.tirno-XXXXXXXX", hidden from a listing.
QByteArray besideName(const QString& target, const char* what) {
    const QFileInfo info(target);
    return QFile::encodeName(
        info.absolutePath() + QStringLiteral("/.") + info.fileName() +
        QStringLiteral(".tirno-%1-%2")
            .arg(QString::fromLatin1(what))
            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
}

// One file on its way: its temporary copy, and, once it has been renamed over, how to put
// back what was there.
struct Step {
    QString target;
    QByteArray targetName;
    QByteArray temporary;
    bool existed = false;
    QByteArray kept; // the earlier content, kept under this name until all are replaced
    bool replaced = false;
};

bool writeAll(int fd, const QByteArray& bytes, int& error) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t step =
            ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (step < 0 && errno == EINTR) {
            continue;
        }
        if (step <= 0) {
            error = step < 0 ? errno : ENOSPC;
            return false;
        }
        written += step;
    }
    return true;
}

// The new content in a temporary file beside the target, on the disk; errno's value in
// `error` when it is not.
bool writeTemporary(Step& step, const QByteArray& bytes, int& error) {
    struct stat target {};
    step.existed = ::lstat(step.targetName.constData(), &target) == 0;
    int fd = -1;
    do {
        step.temporary = besideName(step.target, "new");
        fd = ::open(step.temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EEXIST);
    if (fd < 0) {
        error = errno;
        step.temporary.clear();
        return false;
    }
    const bool written = (!step.existed || ::fchmod(fd, target.st_mode & 07777) == 0) &&
                         writeAll(fd, bytes, error) && ::fsync(fd) == 0;
    if (!written && error == 0) {
        error = errno;
    }
    // Some file systems (NFS) tell of a failed write only when the file is closed.
    if (::close(fd) != 0 && written) {
        error = errno;
        return false;
    }
    return written;
}

// The earlier content kept under a second name, so that it can be put back: a hard link
// keeps the target in place meanwhile. Where the file system has no links (FAT on a USB
// stick) the target itself is moved aside just before its replacement comes.
bool keepEarlier(Step& step) {
    do {
        step.kept = besideName(step.target, "old");
        if (::link(step.targetName.constData(), step.kept.constData()) == 0) {
            return true;
        }
    } while (errno == EEXIST);
    step.kept.clear();
    return false;
}

bool renameOver(Step& step, bool keep, int& error) {
    if (keep && step.existed && !keepEarlier(step)) {
        step.kept = besideName(step.target, "old");
        if (::rename(step.targetName.constData(), step.kept.constData()) != 0) {
            error = errno;
            step.kept.clear();
            return false;
        }
    }
    if (::rename(step.temporary.constData(), step.targetName.constData()) != 0) {
        error = errno;
        // Moved aside and not back: the earlier content stays under its second name rather
        // than be removed with the leftovers.
        if (!step.kept.isEmpty() && ::access(step.targetName.constData(), F_OK) != 0 &&
            ::rename(step.kept.constData(), step.targetName.constData()) != 0) {
            step.kept.clear();
        }
        return false;
    }
    step.temporary.clear();
    step.replaced = true;
    return true;
}

// What was there before `step` was replaced, back in place; false when it cannot be.
bool putBack(Step& step) {
    if (!step.existed) {
        return ::unlink(step.targetName.constData()) == 0;
    }
    if (step.kept.isEmpty() || ::rename(step.kept.constData(), step.targetName.constData()) != 0) {
        return false;
    }
    step.kept.clear();
    return true;
}

// The renames themselves on the disk, not only the files' contents.
void syncDirectoryOf(const Step& step) {
    const QByteArray directory = QFile::encodeName(QFileInfo(step.target).absolutePath());
    const int fd = ::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void removeLeftovers(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        for (const QByteArray& name : {step.temporary, step.kept}) {
            if (!name.isEmpty()) {
                ::unlink(name.constData());
            }
        }
    }
}

} // namespace

bool replaceFilesWhole(const std::vector<FileContent>& files, QString& error) {
    std::vector<Step> steps;
    steps.reserve(files.size());
    for (const FileContent& file : files) {
        steps.push_back({file.path, QFile::encodeName(file.path), {}, false, {}, false});
    }
    const QString nothingReplaced = QStringLiteral("nothing was replaced");

    for (std::size_t i = 0; i < steps.size(); ++i) {
        int failure = 0;
        if (!writeTemporary(steps[i], files[i].bytes, failure)) {
            error =
                QStringLiteral("%1: %2; %3").arg(files[i].path, reasonOf(failure), nothingReplaced);
            removeLeftovers(steps);
            return false;
        }
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
        int failure = 0;
        // The last file needs nothing kept: once it is renamed, all are replaced.
        if (renameOver(steps[i], i + 1 < steps.size(), failure)) {
            continue;
        }
        QStringList notPutBack;
        for (std::size_t earlier = 0; earlier < i; ++earlier) {
            if (!putBack(steps[earlier])) {
                notPutBack << steps[earlier].target;
            }
        }
        error = QStringLiteral("%1: %2; ").arg(files[i].path, reasonOf(failure)) +
                (notPutBack.isEmpty()
                     ? nothingReplaced
                     : QStringLiteral("%1 could not be put back and hold the new content")
                           .arg(notPutBack.join(QStringLiteral(", "))));
        removeLeftovers(steps);
        syncDirectoryOf(steps[i]);
        return false;
    }
    removeLeftovers(steps);
    for (const Step& step : steps) {
        syncDirectoryOf(step);
    }
    return true;
}

std::optional<QString> cannotReplaceAt(const QString& path) {
    const QByteArray directory = QFile::encodeName(QFileInfo(path).absolutePath());
    if (::access(directory.constData(), W_OK | X_OK) != 0) {
        return reasonOf(errno);
    }
    return std::nullopt;
}

std::optional<QString> notARegularFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0) {
        struct stat link {};
        if (::lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
            return QStringLiteral("a link to nothing");
        }
        return std::nullopt;
    }
    if (S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    if (S_ISDIR(status.st_mode)) {
        return QStringLiteral("a directory");
    }
    if (S_ISCHR(status.st_mode)) {
        return QStringLiteral("a character device");
    }
    if (S_ISBLK(status.st_mode)) {
        return QStringLiteral("a block device");
    }
    if (S_ISFIFO(status.st_mode)) {
        return QStringLiteral("a FIFO");
    }
    if (S_ISSOCK(status.st_mode)) {
        return QStringLiteral("a socket");
    }
    return QStringLiteral("a file of an unknown kind");
}

} // namespace tirno
