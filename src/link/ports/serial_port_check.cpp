#include "serial_port_check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tirno {
namespace {

QString notAPort(const QString& path, const QString& because) {
    return QStringLiteral("%1 is not a serial port: %2").arg(path, because);
}

// A serial port is a terminal: the line settings are terminal attributes, which /dev/null
// and every other character device lack. Opening without waiting for a carrier and without
// becoming the controlling terminal leaves the line as it was.
enum class Terminal { Yes, No, CannotTell };

Terminal isTerminal(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return Terminal::CannotTell;
    }
    const bool terminal = ::isatty(fd) == 1;
    ::close(fd);
    return terminal ? Terminal::Yes : Terminal::No;
}

} // namespace

QString absoluteDevicePath(const QString& device) {
    if (!device.contains(QLatin1Char('/'))) {
        return QStringLiteral("/dev/") + device;
    }
    return QDir::cleanPath(QFileInfo(device).absoluteFilePath());
}

std::optional<QString> notASerialPort(const QString& device) {
    const QString path = absoluteDevicePath(device);
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status {};
    if (::stat(encoded.constData(), &status) != 0) {
        return std::nullopt;
    }
    if (S_ISDIR(status.st_mode)) {
        return notAPort(path, QStringLiteral("it is a directory"));
    }
    if (S_ISREG(status.st_mode)) {
        return notAPort(path, QStringLiteral("it is a regular file"));
    }
    if (!S_ISCHR(status.st_mode)) {
        return notAPort(path, QStringLiteral("it is no character device"));
    }
    if (isTerminal(encoded) == Terminal::No) {
        return notAPort(path, QStringLiteral("it is a device without line settings"));
    }
    return std::nullopt;
}

} // namespace tirno
