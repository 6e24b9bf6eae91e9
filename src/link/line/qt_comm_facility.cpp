#include "qt_comm_facility.h"

#include "line_time.h"
#include "link/transport/modbus_tcp_transport.h"
#include "link/transport/network_endpoint.h"
#include "link/transport/serial_transport.h"
#include "link/transport/tcp_transport.h"
#include "open_failure.h"

#include <QFile>
#include <QMetaObject>
#include <algorithm>
#include <utility>

namespace tirno {
namespace {

std::span<const std::uint8_t> bytesOf(const QByteArray& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.constData()),
            static_cast<std::size_t>(data.size())};
}

QByteArray byteArrayOf(const std::vector<std::uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

} // namespace

QtCommFacility::QtCommFacility(QObject* parent)
    : CommFacility(parent), buffer_(
                                timers_, [this] { announce(buffer_.takeEndedByTime()); },
                                [this](const ReceivedFrame& frame) { emit discarded(frame); }) {
    buffer_.setCharacterTimeMs(characterTimeMs_);
}

void QtCommFacility::setCommPort(const QString& device) {
    device_ = device;
}

// The line time is asked for at every frame; the settings change only at "Begain".
void QtCommFacility::setSettings(const QString& settings) {
    settings_ = settings;
    characterTimeMs_ = tirno::characterTimeMs(settings);
    buffer_.setCharacterTimeMs(characterTimeMs_);
}

void QtCommFacility::setInputMode(InputMode) {}

void QtCommFacility::setInputLen(int bytes) {
    inputLen_ = std::max(0, bytes);
}

void QtCommFacility::setInBufferSize(int bytes) {
    buffer_.setCapacity(static_cast<std::size_t>(std::max(0, bytes)));
}

void QtCommFacility::setOutBufferSize(int bytes) {
    outBufferSize_ = std::max(0, bytes);
}

// What the transport and the system still hold is taken in and thrown away with the rest,
// so that every byte reaches the observers with its frame's verdict (a late answer to a
// write among them).
void QtCommFacility::setInBufferCount(int count) {
    if (count != 0) {
        return;
    }
    if (portOpen()) {
        buffer_.append(withoutEchoes(transport_->takeEverythingHeld()));
    }
    buffer_.discard();
}

void QtCommFacility::setOutBufferCount(int count) {
    if (count == 0 && portOpen()) {
        transport_->discardUnsent();
    }
}

void QtCommFacility::setRThreshold(int bytes) {
    rThreshold_ = std::max(0, bytes);
}

bool QtCommFacility::portOpen() const {
    return state_ == PortState::Open || state_ == PortState::Connecting;
}

int QtCommFacility::networkDelayMs() const {
    return tirno::networkDelayMs(device_);
}

void QtCommFacility::setPortOpen(bool open) {
    if (open) {
        openPort();
    } else if (portOpen()) {
        closeDevice();
        enter(PortState::Closed);
    }
}

bool QtCommFacility::output(std::span<const std::uint8_t> bytes) {
    if (!portOpen()) {
        fail(PortError::Other, QStringLiteral("The port is not open"));
        return false;
    }
    const auto size = static_cast<qint64>(bytes.size());
    if (transport_->bytesToWrite() + size > outBufferSize_) {
        fail(PortError::Other, QStringLiteral("The transmit buffer is full"));
        return false;
    }
    if (!transport_->write(bytes)) {
        fail(PortError::Other, transport_->errorText());
        return false;
    }
    echoes_.sent(bytes);
    buffer_.requestSent(bytes);
    return true;
}

void QtCommFacility::setEchoMode(EchoMode mode) {
    echoes_.setMode(mode);
}

double QtCommFacility::characterTimeMs() const {
    return characterTimeMs_;
}

bool QtCommFacility::deviceAvailable() const {
    if (isNetworkEndpoint(device_)) {
        return true;
    }
    return !device_.isEmpty() && QFile::exists(devicePath(device_));
}

std::vector<std::uint8_t> QtCommFacility::input() {
    return buffer_.take(static_cast<std::size_t>(inputLen_));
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
    return static_cast<int>(buffer_.size());
}

// Opening again drops a loss not yet reported: it no longer describes the port.
void QtCommFacility::openPort() {
    if (portOpen()) {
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
    Transport* transport = transportForDevice();
    if (transport == nullptr) {
        enter(PortState::Closed);
        return;
    }
    if (!transport->open(*settings)) {
        fail(transport->error(), transport->errorText());
        enter(PortState::Closed);
        return;
    }
    buffer_.reset();
    echoes_.portClosed();
    lastError_ = PortError::None;
    lastErrorText_.clear();
    enter(transport->connecting() ? PortState::Connecting : PortState::Open);
}

Transport* QtCommFacility::transportForDevice() {
    if (transport_ && transportDevice_ == device_) {
        return transport_;
    }
    if (transport_) {
        // It may be the one whose signal is being handled.
        transport_->disconnect(this);
        transport_->close();
        transport_->deleteLater();
        transport_.clear();
    }
    Transport* made = nullptr;
    if (isNetworkEndpoint(device_)) {
        QString problem;
        const auto endpoint = parseNetworkEndpoint(device_, problem);
        if (!endpoint) {
            fail(PortError::BadEndpoint, problem);
            return nullptr;
        }
        if (endpoint->kind == NetworkEndpoint::Kind::ModbusTcp) {
            made = new ModbusTcpTransport(*endpoint, this);
        } else {
            made = new TcpTransport(*endpoint, this);
        }
    } else {
        made = new SerialTransport(device_, this);
    }
    connect(made, &Transport::arrived, this, &QtCommFacility::receive);
    connect(made, &Transport::connected, this, &QtCommFacility::connectionUp);
    connect(made, &Transport::failed, this, &QtCommFacility::transportFailed);
    connect(made, &Transport::wire, this, &CommFacility::wire);
    transport_ = made;
    transportDevice_ = device_;
    return made;
}

// Closing discards whatever still waits.
void QtCommFacility::closeDevice() {
    if (transport_) {
        transport_->close();
    }
    buffer_.discard();
    buffer_.reset();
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
    if (!portOpen()) {
        return;
    }
    const auto received = withoutEchoes(transport_->takeArrived());
    const auto appended = buffer_.append(received);
    if (appended.kept < received.size()) {
        raise(CommEvent::ReceiveOverflow);
    }
    announce(appended.ended);
}

// A reply in pieces is reported once, when its frame has ended.
void QtCommFacility::announce(const std::vector<ReceivedFrame>& ended) {
    if (buffer_.receiveDue(ended, rThreshold_)) {
        raise(CommEvent::Receive);
    }
    for (const ReceivedFrame& frame : ended) {
        emit frameEnded(frame);
    }
}

void QtCommFacility::connectionUp() {
    if (state_ == PortState::Connecting) {
        enter(PortState::Open);
        emit connected();
    }
}

void QtCommFacility::transportFailed() {
    if (!portOpen()) {
        return;
    }
    const PortError error = transport_->error();
    const QString account = transport_->errorText();
    closeDevice();
    fail(error, account);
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
