#include "modbus_tcp_transport.h"

#include "protocol/hex_text.h"
#include "protocol/mbap_frame.h"

#include <algorithm>

namespace tirno {
namespace {

QString hex(std::span<const std::uint8_t> bytes) {
    return QString::fromStdString(toHexText(bytes));
}

} // namespace

ModbusTcpTransport::ModbusTcpTransport(const NetworkEndpoint& endpoint, QObject* parent)
    : TcpTransport(endpoint, parent) {}

QByteArray ModbusTcpTransport::toWire(std::span<const std::uint8_t> rtu) {
    const std::uint16_t transaction = nextTransaction_;
    const auto unit = mbapFromRtu(rtu, transaction);
    if (!unit) {
        return {};
    }
    // Transaction 0 is left out: some gateways answer what they cannot match with it.
    nextTransaction_ = nextTransaction_ == 0xFFFF ? 1 : nextTransaction_ + 1;
    waiting_.push_back({transaction, rtu[0]});
    if (waiting_.size() > RequestsRemembered) {
        waiting_.pop_front();
    }
    emit wire(QStringLiteral("TX %1").arg(hex(*unit)));
    return {reinterpret_cast<const char*>(unit->data()), static_cast<qsizetype>(unit->size())};
}

// TCP hands a unit over in whatever pieces the network made of it; a unit is turned into
// its RTU frame only once it is whole, so the panel's framing always meets a whole reply.
QByteArray ModbusTcpTransport::fromWire(const QByteArray& arrived) {
    partial_.insert(partial_.end(), arrived.cbegin(), arrived.cend());
    QByteArray rtu;
    while (partial_.size() >= MbapHeaderBytes) {
        const std::string problem = mbapHeaderProblem(partial_);
        if (!problem.empty()) {
            // Nothing after a header that is no Modbus TCP can be framed.
            emit wire(QStringLiteral("RX %1 dropped: %2, no Modbus TCP unit")
                          .arg(hex(partial_), QString::fromStdString(problem)));
            partial_.clear();
            break;
        }
        const std::size_t length = *mbapUnitLength(partial_);
        if (partial_.size() < length) {
            break;
        }
        takeUnit(std::span(partial_).first(length), rtu);
        partial_.erase(partial_.begin(), partial_.begin() + static_cast<std::ptrdiff_t>(length));
    }
    return rtu;
}

void ModbusTcpTransport::takeUnit(std::span<const std::uint8_t> unit, QByteArray& rtu) {
    const MbapHeader header = *readMbapHeader(unit);
    const auto asked = std::ranges::find_if(
        waiting_, [&](const Waiting& w) { return w.transaction == header.transaction; });
    if (asked == waiting_.end() || asked->unit != header.unit) {
        const QString waitingFor =
            waiting_.empty() ? QStringLiteral("no request is waiting")
                             : QStringLiteral("the request waiting is transaction %1 to unit %2")
                                   .arg(waiting_.back().transaction)
                                   .arg(waiting_.back().unit);
        emit wire(QStringLiteral("RX %1 dropped: transaction %2 from unit %3 answers no request "
                                 "of the panel's (%4)")
                      .arg(hex(unit))
                      .arg(header.transaction)
                      .arg(header.unit)
                      .arg(waitingFor));
        return;
    }
    // A gateway answers in order: the requests before this one will get no answer now.
    waiting_.erase(waiting_.begin(), asked + 1);
    emit wire(QStringLiteral("RX %1").arg(hex(unit)));
    const std::vector<std::uint8_t> frame = rtuFromMbap(unit);
    rtu.append(reinterpret_cast<const char*>(frame.data()), static_cast<qsizetype>(frame.size()));
}

void ModbusTcpTransport::connectionReset() {
    waiting_.clear();
    partial_.clear();
}

} // namespace tirno
