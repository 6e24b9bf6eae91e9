#include "qt_comm_facility.h"

#include "device_paths.h"
#include "protocol/requests.h"
#include "serial_lock_file.h"

#include <QFile>
#include <QMetaObject>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <utility>

namespace tirno {
namespace {

// QSerialPort on Unix looks a bare port name up under /dev.
QString devicePath(const QString& device) {
    return device.startsWith(QLatin1Char('/')) ? device : QStringLiteral("/dev/") + device;
}

struct OpenFailure {
    PortError error;
    QString text;
};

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
        return {PortError::Busy, text};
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

// The errors with which QSerialPort reports a device that has gone while open. Left open,
// such a port reports them again on every pass of the event loop.
bool meansPortFailure(QSerialPort::SerialPortError error) {
    return error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
           error == QSerialPort::WriteError;
}

// A hung-up device reads as end of file, and QSerialPort then words the error with whatever
// errno last held; the hang-up itself is the true account.
bool hungUp(int descriptor) {
    pollfd probe{descriptor, POLLIN, 0};
    return ::poll(&probe, 1, 0) == 1 && (probe.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// Start, data, parity and stop bits at the baud rate; 0 for a text that names no line.
double characterTimeOf(const QString& settingsText) {
    const auto settings = parseLineSettings(settingsText);
    if (!settings || settings->baudRate <= 0) {
        return 0;
    }
    const int parityBits = settings->parity == QSerialPort::NoParity ? 0 : 1;
    const double stopBits = settings->stopBits == QSerialPort::OneStop          ? 1.0
                            : settings->stopBits == QSerialPort::OneAndHalfStop ? 1.5
                                                                                : 2.0;
    const double bits = 1 + static_cast<int>(settings->dataBits) + parityBits + stopBits;
    return 1000.0 * bits / settings->baudRate;
}

} // namespace

QtCommFacility::QtCommFacility(QObject* parent) : CommFacility(parent), port_(this) {
    connect(&port_, &QSerialPort::readyRead, this, &QtCommFacility::receive);
    connect(&port_, &QSerialPort::errorOccurred, this, &QtCommFacility::handlePortError);
}

void QtCommFacility::setCommPort(const QString& device) {
    device_ = device;
}

// The line time is asked for at every frame; the settings change only at "Begain".
void QtCommFacility::setSettings(const QString& settings) {
    settings_ = settings;
    characterTimeMs_ = characterTimeOf(settings);
}

void QtCommFacility::setInputMode(InputMode) {}

void QtCommFacility::setInputLen(int bytes) {
    inputLen_ = std::max(0, bytes);
}

void QtCommFacility::setInBufferSize(int bytes) {
    inBufferSize_ = std::max(0, bytes);
}

void QtCommFacility::setOutBufferSize(int bytes) {
    outBufferSize_ = std::max(0, bytes);
}

void QtCommFacility::setInBufferCount(int count) {
    if (count != 0) {
        return;
    }
    received_.clear();
    if (port_.isOpen()) {
        port_.clear(QSerialPort::Input);
    }
}

void QtCommFacility::setOutBufferCount(int count) {
    if (count == 0 && port_.isOpen()) {
        port_.clear(QSerialPort::Output);
    }
}

void QtCommFacility::setRThreshold(int bytes) {
    rThreshold_ = std::max(0, bytes);
}

bool QtCommFacility::portOpen() const {
    return port_.isOpen();
}

void QtCommFacility::setPortOpen(bool open) {
    if (open) {
        openPort();
    } else if (state_ == PortState::Open) {
        closeDevice();
        enter(PortState::Closed);
    }
}

bool QtCommFacility::output(std::span<const std::uint8_t> bytes) {
    if (!port_.isOpen()) {
        fail(PortError::Other, QStringLiteral("The port is not open"));
        return false;
    }
    const auto size = static_cast<qint64>(bytes.size());
    if (port_.bytesToWrite() + size > outBufferSize_) {
        fail(PortError::Other, QStringLiteral("The transmit buffer is full"));
        return false;
    }
    if (port_.write(reinterpret_cast<const char*>(bytes.data()), size) != size) {
        fail(PortError::Other, port_.errorString());
        return false;
    }
    expectEcho(bytes);
    return true;
}

void QtCommFacility::setEchoMode(EchoMode mode) {
    echoMode_ = mode;
    forgetEchoes();
}

double QtCommFacility::characterTimeMs() const {
    return characterTimeMs_;
}

bool QtCommFacility::deviceAvailable() const {
    return !device_.isEmpty() && QFile::exists(devicePath(device_));
}

std::vector<std::uint8_t> QtCommFacility::input() {
    const std::size_t waiting = received_.size();
    const std::size_t taken =
        inputLen_ > 0 ? std::min(waiting, static_cast<std::size_t>(inputLen_)) : waiting;
    const auto end = received_.begin() + static_cast<std::ptrdiff_t>(taken);
    std::vector<std::uint8_t> bytes(received_.begin(), end);
    received_.erase(received_.begin(), end);
    return bytes;
}

CommEvent QtCommFacility::commEvent() const {
    return event_;
}

QString QtCommFacility::device() const {
    return device_;
}

PortError QtCommFacility::lastError() const {
    return lastError_;
}

QString QtCommFacility::lastErrorText() const {
    return lastErrorText_;
}

int QtCommFacility::inBufferCount() const {
    return static_cast<int>(received_.size());
}

// Opening again drops a loss not yet reported: it no longer describes the port.
void QtCommFacility::openPort() {
    if (state_ == PortState::Open) {
        return;
    }
    enter(PortState::Closed);
    if (device_.isEmpty()) {
        fail(PortError::NoPortSelected, QStringLiteral("No port selected"));
        return;
    }
    const auto settings = parseLineSettings(settings_);
    if (!settings) {
        fail(PortError::SettingsRefused,
             QStringLiteral("Unusable line settings \"%1\"").arg(settings_));
        return;
    }
    enter(PortState::Opening);
    if (!openDevice(*settings)) {
        enter(PortState::Closed);
        return;
    }
    received_.clear();
    forgetEchoes();
    lastError_ = PortError::None;
    lastErrorText_.clear();
    enter(PortState::Open);
}

bool QtCommFacility::openDevice(const LineSettings& settings) {
    // QSerialPort names its lock file after the path it opens, so a link and its target
    // would each get a lock of their own; opening the resolved path gives a device one lock
    // whichever name the technician chose. device() still reports that name.
    const QString resolved = canonicalDevicePath(device_);
    port_.setPortName(resolved);
    if (!port_.open(QIODevice::ReadWrite)) {
        const OpenFailure failure = openFailure(port_, resolved);
        fail(failure.error, failure.text);
        return false;
    }
    if (!applySettings(settings)) {
        const QString refusal = port_.errorString();
        port_.close();
        fail(PortError::SettingsRefused, refusal);
        return false;
    }
    // Bytes the driver kept from before the open answer no request of this session.
    port_.clear(QSerialPort::AllDirections);
    return true;
}

bool QtCommFacility::applySettings(const LineSettings& settings) {
    return port_.setBaudRate(settings.baudRate) && port_.setDataBits(settings.dataBits) &&
           port_.setParity(settings.parity) && port_.setStopBits(settings.stopBits) &&
           port_.setFlowControl(QSerialPort::NoFlowControl);
}

// Closing discards whatever still waits.
void QtCommFacility::closeDevice() {
    if (port_.isOpen()) {
        port_.close();
    }
    received_.clear();
    forgetEchoes();
}

// Until Auto has found an echo, only polls are expected back: the instrument's answer to a
// write is an echo of the request by the Modbus standard, so only a poll can prove it.
void QtCommFacility::expectEcho(std::span<const std::uint8_t> frame) {
    const bool known = echoMode_ == EchoMode::On || echoFound_;
    const bool aPoll = frame.size() > 1 && frame[1] == ReadHoldingRegisters;
    if (known || (echoMode_ == EchoMode::Auto && aPoll)) {
        echoes_.expect(frame);
    }
}

void QtCommFacility::forgetEchoes() {
    echoes_.forget();
    echoFound_ = false;
}

QByteArray QtCommFacility::withoutEchoes(const QByteArray& arrived) {
    std::vector<std::vector<std::uint8_t>> echoes;
    const auto bytes = std::as_bytes(std::span(arrived.constData(), arrived.size()));
    const auto kept = echoes_.filter(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), echoes);
    for (const auto& echo : echoes) {
        if (echoMode_ == EchoMode::Auto && !echoFound_) {
            echoFound_ = true;
            emit echoFound();
        }
        emit echoDropped(QByteArray(reinterpret_cast<const char*>(echo.data()),
                                    static_cast<qsizetype>(echo.size())));
    }
    return QByteArray(reinterpret_cast<const char*>(kept.data()),
                      static_cast<qsizetype>(kept.size()));
}

void QtCommFacility::receive() {
    QByteArray arrived = port_.readAll();
    if (echoMode_ != EchoMode::Off) {
        arrived = withoutEchoes(arrived);
    }
    const qsizetype room = std::max(0, inBufferSize_ - inBufferCount());
    const qsizetype kept = std::min(arrived.size(), room);
    received_.insert(received_.end(), arrived.cbegin(), arrived.cbegin() + kept);
    if (kept < arrived.size()) {
        raise(CommEvent::ReceiveOverflow);
    }
    if (kept > 0 && rThreshold_ > 0 && inBufferCount() >= rThreshold_) {
        raise(CommEvent::Receive);
    }
}

void QtCommFacility::handlePortError(QSerialPort::SerialPortError error) {
    if (state_ != PortState::Open || !meansPortFailure(error)) {
        return;
    }
    const QString account =
        hungUp(port_.handle()) ? QStringLiteral("The device hung up") : port_.errorString();
    closeDevice();
    fail(PortError::Other, account);
    // The failure may surface inside a call of the panel's (discarding the receive buffer in
    // the middle of its OnComm handler); the report waits for the event loop so that no
    // handler ever runs inside another.
    enter(PortState::LostUnreported);
    QMetaObject::invokeMethod(this, &QtCommFacility::reportPortLost, Qt::QueuedConnection);
}

void QtCommFacility::reportPortLost() {
    if (state_ == PortState::LostUnreported) {
        enter(PortState::Closed);
        raise(CommEvent::PortLost);
    }
}

void QtCommFacility::enter(PortState next) {
    state_ = next;
}

void QtCommFacility::raise(CommEvent kind) {
    const CommEvent outer = std::exchange(event_, kind);
    emit onComm();
    event_ = outer;
}

void QtCommFacility::fail(PortError error, const QString& text) {
    lastError_ = error;
    lastErrorText_ = text;
}

} // namespace tirno
