#include "open_failure.h"

#include "link/ports/serial_lock_file.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace tirno {
namespace {

// QSerialPort reports PermissionError when the device's modes keep us out, but also when
// another program holds it: its lock file is taken ("Permission error while locking the
// device"), or the device is held exclusively (TIOCEXCL) so that the open fails with EBUSY.
// The lock file is tried before the device, so even a device that does not exist can come
// back as PermissionError while another program tries the same name. Asking the system
// whether the device may be opened for reading and writing tells these apart.
//
// A lock file still there after the refusal is another program's: one that holds the
// device, or one that died and left it where this user may not remove it. Either way the
// technician needs its name to find the holder or to have the file removed.
OpenFailure permissionFailure(const QString& device, const QString& qtText) {
    const QString account = lockFileAccount(serialLockFilePath(devicePath(device)));
    const QString text = account.isEmpty() ? qtText : qtText + QStringLiteral("; ") + account;
    const QByteArray path = QFile::encodeName(devicePath(device));
    if (::faccessat(AT_FDCWD, path.constData(), R_OK | W_OK, AT_EACCESS) == 0) {
        // Qt's "Permission error" would send the technician after the wrong cause.
        const QString held = QStringLiteral("held by another program");
        return {PortError::Busy, account.isEmpty() ? held : held + QStringLiteral("; ") + account};
    }
    // Only a refusal by the file modes is a matter of permission. A name too long for the
    // lock file that QSerialPort derives from it (or for the system) comes back as
    // PermissionError too, yet names no device at all.
    const int reason = errno;
    switch (reason) {
    case EACCES:
    case EPERM:
        return {PortError::PermissionDenied, text};
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return {PortError::NoDevice, qt_error_string(reason)};
    default:
        return {PortError::Other, qt_error_string(reason)};
    }
}

// A hung-up device reads as end of file.
bool hungUp(int descriptor) {
    pollfd probe{descriptor, POLLIN, 0};
    return ::poll(&probe, 1, 0) == 1 && (probe.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

} // namespace

QString devicePath(const QString& device) {
    return device.startsWith(QLatin1Char('/')) ? device : QStringLiteral("/dev/") + device;
}

OpenFailure openFailure(const QSerialPort& port, const QString& device) {
    switch (port.error()) {
    case QSerialPort::DeviceNotFoundError:
        return {PortError::NoDevice, port.errorString()};
    case QSerialPort::PermissionError:
        return permissionFailure(device, port.errorString());
    default:
        return {PortError::Other, port.errorString()};
    }
}

bool meansPortFailure(QSerialPort::SerialPortError error) {
    return error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
           error == QSerialPort::WriteError;
}

// Two programs reading one port race for every byte: the driver wakes both, one takes the
// bytes and the other's read finds nothing (0 bytes, or EAGAIN), which QSerialPort reports
// as a read or resource error with whatever errno held, often unrelated words. A device that
// failed so without hanging up, and still answers as a terminal, is still there: its bytes
// went to another reader.
OpenFailure portFailure(const QSerialPort& port) {
    if (hungUp(port.handle())) {
        return {PortError::Other, QStringLiteral("The device hung up")};
    }
    termios settings{};
    if ((port.error() == QSerialPort::ReadError || port.error() == QSerialPort::ResourceError) &&
        ::tcgetattr(port.handle(), &settings) == 0) {
        return {PortError::Busy,
                QStringLiteral("another program is reading from the port: what arrived was "
                               "gone when the panel read it")};
    }
    return {PortError::Other, port.errorString()};
}

} // namespace tirno
