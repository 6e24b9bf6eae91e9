#include "tcp_transport.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <utility>

namespace tirno {

TcpTransport::TcpTransport(const NetworkEndpoint& endpoint, QObject* parent)
    : Transport(parent), endpoint_(endpoint), socket_(this), connectTimer_(this) {
    connectTimer_.setSingleShot(true);
    // A coarse timer may fire 5 % early: the time-out told is the one kept.
    connectTimer_.setTimerType(Qt::PreciseTimer);
    connect(&connectTimer_, &QTimer::timeout, this, &TcpTransport::connectTimedOut);
    connect(&socket_, &QTcpSocket::connected, this, &TcpTransport::connectionUp);
    connect(&socket_, &QTcpSocket::errorOccurred, this, &TcpTransport::connectionFailed);
    connect(&socket_, &QTcpSocket::disconnected, this, &TcpTransport::closedByServer);
    connect(&socket_, &QTcpSocket::readyRead, this, &Transport::arrived);
}

QString TcpTransport::where() const {
    const bool ipv6 = endpoint_.host.contains(QLatin1Char(':'));
    return QString::fromLatin1(ipv6 ? "[%1]:%2" : "%1:%2").arg(endpoint_.host).arg(endpoint_.port);
}

bool TcpTransport::open(const LineSettings&) {
    close();
    setError(PortError::None, {});
    state_ = State::Connecting;
    connectTimer_.start(ConnectTimeoutMs);
    socket_.connectToHost(endpoint_.host, endpoint_.port);
    return true;
}

void TcpTransport::close() {
    state_ = State::Closed;
    connectTimer_.stop();
    unsent_.clear();
    socket_.abort();
    connectionReset();
}

bool TcpTransport::write(std::span<const std::uint8_t> bytes) {
    if (state_ == State::Closed) {
        setError(PortError::Other, QStringLiteral("not connected to %1").arg(where()));
        return false;
    }
    const QByteArray wire = toWire(bytes);
    if (wire.isEmpty()) {
        setError(PortError::Other, QStringLiteral("no Modbus frame to send"));
        return false;
    }
    if (state_ == State::Connecting) {
        unsent_.append(wire);
        return true;
    }
    if (socket_.write(wire) != wire.size()) {
        setError(PortError::ConnectionLost, socket_.errorString());
        return false;
    }
    return true;
}

qint64 TcpTransport::bytesToWrite() const {
    return unsent_.size() + socket_.bytesToWrite();
}

void TcpTransport::discardUnsent() {
    unsent_.clear();
}

QByteArray TcpTransport::takeArrived() {
    return fromWire(socket_.readAll());
}

void TcpTransport::connectionUp() {
    if (state_ != State::Connecting) {
        return;
    }
    connectTimer_.stop();
    state_ = State::Connected;
    socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const int timeoutMs = UnacknowledgedTimeoutMs;
    ::setsockopt(static_cast<int>(socket_.socketDescriptor()), IPPROTO_TCP, TCP_USER_TIMEOUT,
                 &timeoutMs, sizeof timeoutMs);
    if (!unsent_.isEmpty()) {
        socket_.write(std::exchange(unsent_, {}));
    }
    emit connected();
}

void TcpTransport::connectionFailed(QAbstractSocket::SocketError error) {
    if (state_ == State::Closed) {
        return;
    }
    const bool wasConnected = state_ == State::Connected;
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        fail(PortError::ConnectionRefused,
             QStringLiteral("connection refused by %1: nothing listens on port %2 there (or a "
                            "firewall refuses it)")
                 .arg(where())
                 .arg(endpoint_.port));
        return;
    case QAbstractSocket::HostNotFoundError:
        fail(PortError::HostNotFound,
             QStringLiteral("host %1 not found: %2").arg(endpoint_.host, socket_.errorString()));
        return;
    case QAbstractSocket::RemoteHostClosedError:
        fail(PortError::ConnectionLost, QStringLiteral("%1 closed the connection").arg(where()));
        return;
    default:
        fail(wasConnected ? PortError::ConnectionLost : PortError::Other,
             QStringLiteral("%1: %2").arg(where(), socket_.errorString()));
        return;
    }
}

void TcpTransport::connectTimedOut() {
    if (state_ == State::Connecting) {
        fail(PortError::ConnectTimedOut,
             QStringLiteral("no answer from %1 within %2 s: no such host on the network, or a "
                            "firewall drops the connection")
                 .arg(where())
                 .arg(ConnectTimeoutMs / 1000));
    }
}

// A server that closes its end cleanly may do so without an error first.
void TcpTransport::closedByServer() {
    if (state_ == State::Connected) {
        fail(PortError::ConnectionLost, QStringLiteral("%1 closed the connection").arg(where()));
    }
}

void TcpTransport::fail(PortError error, const QString& text) {
    setError(error, text);
    state_ = State::Closed;
    connectTimer_.stop();
    unsent_.clear();
    emit failed();
}

} // namespace tirno
