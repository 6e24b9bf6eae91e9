#include "tracing_comm_facility.h"

#include "protocol/poll_reply.h"
#include "protocol/reading_view.h"

#include <QDateTime>

namespace tirno {
namespace {

QString hex(std::span<const std::uint8_t> bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size() * 3));
    for (const auto b : bytes) {
        if (!text.isEmpty()) {
            text += QLatin1Char(' ');
        }
        text += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

} // namespace

QString inputVerdict(std::span<const std::uint8_t> input) {
    switch (examinePollReply(input)) {
    case ReplyVerdict::Accepted:
        return decodeReply(input) ? QStringLiteral("accepted")
                                  : QStringLiteral("rejected: too short (%1 bytes)").arg(input.size());
    case ReplyVerdict::WrongFunction:
        return QStringLiteral("rejected: position 1 holds %1").arg(hex(input.subspan(1, 1)));
    case ReplyVerdict::BadCrc:
        return QStringLiteral("rejected: CRC");
    case ReplyVerdict::TooShort:
        break;
    }
    return QStringLiteral("rejected: too short (%1 bytes)").arg(input.size());
}

TracingCommFacility::TracingCommFacility(CommFacility& inner, QTextStream& out)
    : inner_(inner), out_(out) {
    connect(&inner_, &CommFacility::onComm, this, &TracingCommFacility::traceEvent);
}

void TracingCommFacility::setSettings(const QString& settings) {
    settings_ = settings;
    inner_.setSettings(settings);
}

void TracingCommFacility::setPortOpen(bool open) {
    const bool wasOpen = inner_.portOpen();
    inner_.setPortOpen(open);
    if (open && !inner_.portOpen()) {
        line(QStringLiteral("OPEN FAILED %1 %2: %3").arg(device(), settings_, lastErrorText()));
    } else if (open != wasOpen) {
        line(open ? QStringLiteral("OPEN %1 %2").arg(device(), settings_)
                  : QStringLiteral("CLOSE %1").arg(device()));
    }
}

bool TracingCommFacility::output(std::span<const std::uint8_t> bytes) {
    const bool queued = inner_.output(bytes);
    line(queued ? QStringLiteral("TX %1").arg(hex(bytes))
                : QStringLiteral("TX FAILED %1: %2").arg(hex(bytes), lastErrorText()));
    return queued;
}

std::vector<std::uint8_t> TracingCommFacility::input() {
    auto bytes = inner_.input();
    line(QStringLiteral("RX %1 %2").arg(hex(bytes), inputVerdict(bytes)));
    return bytes;
}

// Forwards the inner facility's event after noting the ones that are not received data.
void TracingCommFacility::traceEvent() {
    switch (inner_.commEvent()) {
    case CommEvent::PortLost:
        line(QStringLiteral("ERROR port lost %1: %2").arg(device(), lastErrorText()));
        break;
    case CommEvent::ReceiveOverflow:
        line(QStringLiteral("ERROR receive buffer overflow: bytes dropped"));
        break;
    case CommEvent::TransmitFull:
        line(QStringLiteral("ERROR transmit buffer full"));
        break;
    case CommEvent::LineError:
        line(QStringLiteral("ERROR line error"));
        break;
    case CommEvent::Receive:
    case CommEvent::None:
        break;
    }
    emit onComm();
}

void TracingCommFacility::line(const QString& text) {
    out_ << QDateTime::currentDateTime().toString(Qt::ISODateWithMs) << ' ' << text << Qt::endl;
}

} // namespace tirno
