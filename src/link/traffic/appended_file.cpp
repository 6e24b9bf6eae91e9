#include "appended_file.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tirno {
namespace {

// The last `count` bytes of the file at `name`; none when it is empty or cannot be read
// (a file that may be written but not read is taken as it is).
QByteArray lastBytesOf(const QByteArray& name, qsizetype count) {
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    QByteArray tail;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        const qsizetype wanted = std::min<qsizetype>(count, status.st_size);
        tail.resize(wanted);
        const ssize_t got =
            ::pread(fd, tail.data(), static_cast<size_t>(wanted), status.st_size - wanted);
        tail.resize(std::max<ssize_t>(got, 0));
    }
    ::close(fd);
    return tail;
}

} // namespace

AppendedFile::AppendedFile(QString role, QByteArray lineEnd)
    : role_(std::move(role)), lineEnd_(std::move(lineEnd)) {}

AppendedFile::~AppendedFile() {
    close();
}

bool AppendedFile::openForAppending(const QString& path, QString& error) {
    if (path.isEmpty()) {
        error = QStringLiteral("the file name is empty");
        return false;
    }
    if (QFileInfo(path).isDir()) {
        error = QStringLiteral("%1 is a directory").arg(path);
        return false;
    }
    const QByteArray name = QFile::encodeName(path);
    fd_ = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        error = QStringLiteral("cannot open %1: %2")
                    .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    path_ = path;
    // A file whose last line has no line end (a run that died mid-line, an editor that
    // dropped it) would have the first new record glued onto that line.
    missingLineEnd_ = lineEndMissingAfter(lastBytesOf(name, lineEnd_.size()));
    return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

QByteArray AppendedFile::lineEndMissingAfter(const QByteArray& tail) const {
    if (tail.isEmpty() || tail.endsWith(lineEnd_)) {
        return {};
    }
    // Cut between the CR and the LF of a CR LF: only the LF is missing.
    for (qsizetype kept = lineEnd_.size() - 1; kept > 0; --kept) {
        if (tail.endsWith(lineEnd_.left(kept))) {
            return lineEnd_.mid(kept);
        }
    }
    return lineEnd_;
}

qint64 AppendedFile::size() const {
    struct stat status {};
    return fd_ >= 0 && ::fstat(fd_, &status) == 0 ? status.st_size : 0;
}

void AppendedFile::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    QIODevice::close();
}

qint64 AppendedFile::readData(char*, qint64) {
    return -1;
}

qint64 AppendedFile::writeData(const char* data, qint64 size) {
    // The line end a line before still lacks goes out in the same write as the record.
    const QByteArray record = missingLineEnd_ + QByteArray::fromRawData(data, size);
    QString reason;
    qint64 written = 0;
    if (!writeAll(record.constData(), record.size(), written, reason)) {
        missingLineEnd_ = written < missingLineEnd_.size()
                              ? missingLineEnd_.mid(written)
                              : lineEndMissingAfter(record.left(written).right(lineEnd_.size()));
        ++lost_;
        failure_ = reason;
        if (!failing_) {
            failing_ = true;
            tell(QStringLiteral("%1 %2 cannot be written: %3; the panel goes on and tries again "
                                "with every record")
                     .arg(role_, path_, reason));
        }
        return size;
    }
    missingLineEnd_.clear();
    if (failing_) {
        failing_ = false;
        failure_.clear();
        const qint64 lost = std::exchange(lost_, 0);
        tell(QStringLiteral("%1 %2 is written again; %3")
                 .arg(role_, path_,
                      lost == 1
                          ? QStringLiteral("1 record before this one was lost")
                          : QStringLiteral("%1 records before this one were lost").arg(lost)));
    }
    return size;
}

bool AppendedFile::writeAll(const char* data, qint64 size, qint64& written, QString& reason) {
    written = 0;
    while (written < size) {
        const ssize_t step = ::write(fd_, data + written, static_cast<size_t>(size - written));
        if (step < 0 && errno == EINTR) {
            continue;
        }
        if (step <= 0) {
            reason = QString::fromLocal8Bit(std::strerror(step < 0 ? errno : ENOSPC));
            return false;
        }
        written += step;
    }
    return true;
}

void AppendedFile::tell(const QString& text) const {
    if (notice_) {
        notice_(text);
    }
}

} // namespace tirno
