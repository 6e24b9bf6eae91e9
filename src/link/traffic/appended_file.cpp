#include "appended_file.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tirno {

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
    return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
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
    QString reason;
    qint64 written = 0;
    if (cutShort_) {
        if (!writeAll(lineEnd_.constData(), lineEnd_.size(), written, reason)) {
            ++lost_;
            failure_ = reason;
            return size;
        }
        cutShort_ = false;
    }
    if (!writeAll(data, size, written, reason)) {
        cutShort_ = written > 0;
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
