#pragma once

#include "network_endpoint.h"
#include "transport.h"

#include <QTcpSocket>
#include <QTimer>

namespace tirno {

// A TCP connection to a gateway, carrying the RTU frames unchanged: a serial device server
// in raw TCP mode puts them on its line as they come ("RTU over TCP"). ModbusTcpTransport
// builds on it with the Modbus TCP translation.
//
// Connecting never waits: open() starts it and returns, and the connection is up, refused,
// not found or timed out later, each told by its own error kind and words. The panel
// connects only where it is told and never listens.
class TcpTransport : public Transport {
    Q_OBJECT
public:
    // A host that has not answered by then is told so. A gateway on a plant network answers
    // a connection within milliseconds, across a VPN well within a second; 5 s still lets
    // the system send a lost SYN twice more (after 1 s and 3 s) before giving up, and tells
    // a technician who typed a wrong address before he reaches for a cable.
    static constexpr int ConnectTimeoutMs = 5000;
    // Sent bytes that the far end has not acknowledged by then end the connection: a
    // gateway whose power or cable went away sends no word of it, and without a bound the
    // system would go on sending for a quarter of an hour.
    static constexpr int UnacknowledgedTimeoutMs = 10000;
    explicit TcpTransport(const NetworkEndpoint& endpoint, QObject* parent = nullptr);
    // A socket still connected says so as it goes; by then nobody is to be told.
    ~TcpTransport() override { socket_.disconnect(this); }

    bool open(const LineSettings& settings) override;
    void close() override;
    bool isOpen() const override { return state_ != State::Closed; }
    bool connecting() const override { return state_ == State::Connecting; }
    bool write(std::span<const std::uint8_t> bytes) override;
    qint64 bytesToWrite() const override;
    void discardUnsent() override;
    QByteArray takeArrived() override;

protected:
    // The bytes that go on the wire for one RTU frame; empty when it cannot go.
    virtual QByteArray toWire(std::span<const std::uint8_t> rtu) {
        return {reinterpret_cast<const char*>(rtu.data()), static_cast<qsizetype>(rtu.size())};
    }
    // The RTU bytes of what came off the wire.
    virtual QByteArray fromWire(const QByteArray& arrived) { return arrived; }
    // The connection was made or dropped: nothing sent before is waiting for an answer.
    virtual void connectionReset() {}

    QString where() const;

private:
    enum class State { Closed, Connecting, Connected };

    void connectionUp();
    void connectionFailed(QAbstractSocket::SocketError error);
    void connectTimedOut();
    void closedByServer();
    void fail(PortError error, const QString& text);

    NetworkEndpoint endpoint_;
    QTcpSocket socket_;
    QTimer connectTimer_;
    State state_ = State::Closed;
    // Written while connecting: sent once the connection is up.
    QByteArray unsent_;
};

} // namespace tirno
