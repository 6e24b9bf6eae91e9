#pragma once

#include "tcp_transport.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace tirno {

// A Modbus TCP gateway: each RTU request goes as a Modbus TCP unit (a transaction id of its
// own, protocol 0, the length, unit id = the RTU address, the PDU without the CRC), and each
// unit that answers one comes back as the RTU frame the gateway's instrument would have put
// on the line, CRC and all, so that the panel judges it as it judges every reply. A unit
// whose transaction id is not that of a request still waiting, or whose unit id is not
// that request's, answers nothing the panel asked: it is dropped, and the trace is told.
// Every unit sent and received is told to the trace as it went on the wire.
class ModbusTcpTransport final : public TcpTransport {
    Q_OBJECT
public:
    // Requests are answered in order; one that has waited behind this many newer ones has
    // been given up by the panel.
    static constexpr std::size_t RequestsRemembered = 16;

    explicit ModbusTcpTransport(const NetworkEndpoint& endpoint, QObject* parent = nullptr);

protected:
    QByteArray toWire(std::span<const std::uint8_t> rtu) override;
    QByteArray fromWire(const QByteArray& arrived) override;
    void connectionReset() override;

private:
    struct Waiting {
        std::uint16_t transaction;
        std::uint8_t unit;
    };
    void takeUnit(std::span<const std::uint8_t> unit, QByteArray& rtu);

    std::uint16_t nextTransaction_ = 1;
    std::deque<Waiting> waiting_;
    // The start of a unit whose rest is still on its way.
    std::vector<std::uint8_t> partial_;
};

} // namespace tirno
