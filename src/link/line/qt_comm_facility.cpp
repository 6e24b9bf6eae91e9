#include "qt_comm_facility.h"

#include "character_time.h"
#include "link/ports/device_paths.h"
#include "link/ports/serial_port_check.h"
#include "open_failure.h"

#include <QFile>
#include <QMetaObject>
#include <algorithm>
#include <poll.h>
#include <unistd.h>
#include <utility>

namespace tirno {
namespace {

std::span<const std::uint8_t> bytesOf(const QByteArray& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.constData()),
            static_cast<std::size_t>(data.size())};
}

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

QByteArray byteArrayOf(const std::vector<std::uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

} // namespace

QtCommFacility::QtCommFacility(QObject* parent)
    : CommFacility(parent), port_(this),
      line_(
          timers_, [this](std::vector<ReceivedFrame> ended) { announce(ended); },
          [this](const ReceivedFrame& frame) { emit discarded(frame); }) {
    line_.setCharacterTimeMs(tirno::characterTimeMs(settings_));
    connect(&port_, &QSerialPort::readyRead, this, &QtCommFacility::receive);
    connect(&port_, &QSerialPort::errorOccurred, this, &QtCommFacility::handlePortError);
}

void QtCommFacility::setCommPort(const QString& device) {
    device_ = device;
}

void QtCommFacility::setSettings(const QString& settings) {
    settings_ = settings;
    line_.setCharacterTimeMs(tirno::characterTimeMs(settings));
}

void QtCommFacility::setInputMode(InputMode) {}

void QtCommFacility::setInputLen(int bytes) {
    inputLen_ = std::max(0, bytes);
}

void QtCommFacility::setInBufferSize(int bytes) {
    line_.setCapacity(static_cast<std::size_t>(std::max(0, bytes)));
}

void QtCommFacility::setOutBufferSize(int bytes) {
    outBufferSize_ = std::max(0, bytes);
}

// What QSerialPort and the driver still hold is taken in and thrown away with the rest, so
// that every byte reaches the observers with its frame's verdict (a late answer to a write
// among them).
void QtCommFacility::setInBufferCount(int count) {
    if (count != 0) {
        return;
    }
    if (port_.isOpen()) {
        QByteArray pending = port_.readAll();
        pending.append(takeWhatTheDriverHolds(port_.handle()));
        line_.arrived(withoutEchoes(pending));
        port_.clear(QSerialPort::Input);
    }
    line_.discard();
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
    echoes_.sent(bytes);
    line_.sent(bytes);
    return true;
}

void QtCommFacility::setEchoMode(EchoMode mode) {
    echoes_.setMode(mode);
}

bool QtCommFacility::deviceAvailable() const {
    return !device_.isEmpty() && QFile::exists(devicePath(device_));
}

std::vector<std::uint8_t> QtCommFacility::input() {
    return line_.take(static_cast<std::size_t>(inputLen_));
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
    return static_cast<int>(line_.waiting());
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
    line_.opened();
    echoes_.portClosed();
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
        // A regular file or /dev/null opens but takes no line settings ("Inappropriate ioctl
        // for device"): it is no serial port at all.
        const auto notAPort = notASerialPort(resolved);
        const QString refusal = notAPort ? *notAPort : port_.errorString();
        port_.close();
        fail(notAPort ? PortError::Other : PortError::SettingsRefused, refusal);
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
    line_.discard();
    line_.closed();
    echoes_.portClosed();
}

std::vector<std::uint8_t> QtCommFacility::withoutEchoes(const QByteArray& arrived) {
    auto filtered = echoes_.filterArrived(bytesOf(arrived));
    if (filtered.echoFound) {
        emit echoFound();
    }
    for (const auto& echo : filtered.echoes) {
        emit echoDropped(byteArrayOf(echo));
    }
    return std::move(filtered.received);
}

void QtCommFacility::receive() {
    const auto received = withoutEchoes(port_.readAll());
    const auto appended = line_.arrived(received);
    if (appended.kept < received.size()) {
        raise(CommEvent::ReceiveOverflow);
    }
    announce(appended.ended);
}

// A reply in pieces is reported once, when its frame has ended.
void QtCommFacility::announce(const std::vector<ReceivedFrame>& ended) {
    if (receiveDue(ended, line_.waiting(), rThreshold_)) {
        raise(CommEvent::Receive);
    }
    line_.announce(ended);
}

void QtCommFacility::handlePortError(QSerialPort::SerialPortError error) {
    if (state_ != PortState::Open || !meansPortFailure(error)) {
        return;
    }
    const OpenFailure failure = portFailure(port_);
    closeDevice();
    fail(failure.error, failure.text);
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
