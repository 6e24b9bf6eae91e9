#include "serial_transport.h"

#include "link/line/open_failure.h"
#include "link/ports/device_paths.h"
#include "link/ports/serial_port_check.h"

#include <poll.h>
#include <unistd.h>

namespace tirno {
namespace {

// What the driver holds that QSerialPort has not read yet (it reads on its own notifier,
// from the event loop): taken straight from the descriptor, without waiting.
QByteArray takeWhatTheDriverHolds(int descriptor) {
    QByteArray held;
    char chunk[256];
    pollfd ready{descriptor, POLLIN, 0};
    while (::poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN) != 0) {
        const ssize_t got = ::read(descriptor, chunk, sizeof chunk);
        if (got <= 0) {
            break;
        }
        held.append(chunk, static_cast<qsizetype>(got));
    }
    return held;
}

} // namespace

SerialTransport::SerialTransport(const QString& device, QObject* parent)
    : Transport(parent), device_(device), port_(this) {
    connect(&port_, &QSerialPort::readyRead, this, &Transport::arrived);
    connect(&port_, &QSerialPort::errorOccurred, this, &SerialTransport::handlePortError);
}

bool SerialTransport::open(const LineSettings& settings) {
    // QSerialPort names its lock file after the path it opens, so a link and its target
    // would each get a lock of their own; opening the resolved path gives a device one lock
    // whichever name the technician chose.
    const QString resolved = canonicalDevicePath(device_);
    port_.setPortName(resolved);
    if (!port_.open(QIODevice::ReadWrite)) {
        const OpenFailure failure = openFailure(port_, resolved);
        setError(failure.error, failure.text);
        return false;
    }
    if (!applySettings(settings)) {
        // A regular file or /dev/null opens but takes no line settings ("Inappropriate ioctl
        // for device"): it is no serial port at all.
        const auto notAPort = notASerialPort(resolved);
        const QString refusal = notAPort ? *notAPort : port_.errorString();
        port_.close();
        setError(notAPort ? PortError::Other : PortError::SettingsRefused, refusal);
        return false;
    }
    // Bytes the driver kept from before the open answer no request of this session.
    port_.clear(QSerialPort::AllDirections);
    setError(PortError::None, {});
    return true;
}

bool SerialTransport::applySettings(const LineSettings& settings) {
    return port_.setBaudRate(settings.baudRate) && port_.setDataBits(settings.dataBits) &&
           port_.setParity(settings.parity) && port_.setStopBits(settings.stopBits) &&
           port_.setFlowControl(QSerialPort::NoFlowControl);
}

void SerialTransport::close() {
    if (port_.isOpen()) {
        port_.close();
    }
}

bool SerialTransport::write(std::span<const std::uint8_t> bytes) {
    const auto size = static_cast<qint64>(bytes.size());
    if (port_.write(reinterpret_cast<const char*>(bytes.data()), size) != size) {
        setError(PortError::Other, port_.errorString());
        return false;
    }
    return true;
}

void SerialTransport::discardUnsent() {
    if (port_.isOpen()) {
        port_.clear(QSerialPort::Output);
    }
}

QByteArray SerialTransport::takeArrived() {
    return port_.readAll();
}

QByteArray SerialTransport::takeEverythingHeld() {
    if (!port_.isOpen()) {
        return {};
    }
    QByteArray pending = port_.readAll();
    pending.append(takeWhatTheDriverHolds(port_.handle()));
    port_.clear(QSerialPort::Input);
    return pending;
}

// Left open, a failed port reports its error again on every pass of the event loop; the
// facility closes it on the signal.
void SerialTransport::handlePortError(QSerialPort::SerialPortError error) {
    if (!port_.isOpen() || !meansPortFailure(error)) {
        return;
    }
    const OpenFailure failure = portFailure(port_);
    setError(failure.error, failure.text);
    emit failed();
}

} // namespace tirno
