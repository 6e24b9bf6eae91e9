#include "qt_comm_facility.h"

#include "character_time.h"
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
    : CommFacility(parent),
      line_(
          timers_, [this](std::vector<ReceivedFrame> ended) { announce(ended); },
          [this](const ReceivedFrame& frame) { emit discarded(frame); }) {
    line_.setCharacterTimeMs(tirno::characterTimeMs(settings_));
}

void QtCommFacility::setCommPort(const QString& device) {
    device_ = device;
    line_.setNetworkDelayMs(networkDelayMs(device));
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

// What the transport and the system still hold is taken in and thrown away with the rest,
// so that every byte reaches the observers with its frame's verdict (a late answer to a
// write among them).
void QtCommFacility::setInBufferCount(int count) {
    if (count != 0) {
        return;
    }
    if (portOpen()) {
        line_.arrived(withoutEchoes(transport_->takeEverythingHeld()));
    }
    line_.discard();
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
    // The line's times start when the request is on the wire.
    if (state_ == PortState::Connecting) {
        sentWhileConnecting_.emplace_back(bytes.begin(), bytes.end());
    } else {
        line_.sent(bytes);
    }
    return true;
}

void QtCommFacility::setEchoMode(EchoMode mode) {
    echoes_.setMode(mode);
}

bool QtCommFacility::deviceAvailable() const {
    if (isNetworkEndpoint(device_)) {
        return true;
    }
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
    echoes_.portClosed();
    lastError_ = PortError::None;
    lastErrorText_.clear();
    if (transport->connecting()) {
        enter(PortState::Connecting);
        return;
    }
    line_.opened();
    enter(PortState::Open);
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
    sentWhileConnecting_.clear();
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
    if (!portOpen()) {
        return;
    }
    const auto received = withoutEchoes(transport_->takeArrived());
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

void QtCommFacility::connectionUp() {
    if (state_ != PortState::Connecting) {
        return;
    }
    enter(PortState::Open);
    line_.opened();
    for (const auto& request : std::exchange(sentWhileConnecting_, {})) {
        line_.sent(request);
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
