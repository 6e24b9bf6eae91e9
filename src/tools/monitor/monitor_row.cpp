#include "monitor_row.h"

#include "protocol/hex_text.h"

namespace tirno {
namespace {

MonitorVerdict verdictOf(const TrafficEvent& event) {
    switch (event.kind) {
    case TrafficKind::Sent:
        return MonitorVerdict::Sent;
    case TrafficKind::SendFailed:
        return MonitorVerdict::SendFailed;
    case TrafficKind::Echo:
        return MonitorVerdict::Echo;
    case TrafficKind::NoReply:
        return MonitorVerdict::NoReply;
    case TrafficKind::Received:
        switch (event.verdict.outcome) {
        case InputOutcome::Accepted:
            return MonitorVerdict::Accepted;
        case InputOutcome::WrongFunction:
            return MonitorVerdict::RejectedFunction;
        case InputOutcome::BadCrc:
            return MonitorVerdict::RejectedCrc;
        case InputOutcome::TooShort:
        case InputOutcome::TooShortToDecode:
            return MonitorVerdict::RejectedShort;
        }
        break;
    case TrafficKind::Opened:
    case TrafficKind::OpenFailed:
    case TrafficKind::Closed:
    case TrafficKind::PortLost:
    case TrafficKind::Overflow:
    case TrafficKind::EchoFound:
    case TrafficKind::PollDelayed:
    case TrafficKind::WriteRefused:
    case TrafficKind::Line:
    case TrafficKind::Turnaround:
        break;
    case TrafficKind::Discarded:
        return MonitorVerdict::Discarded;
    }
    return MonitorVerdict::PortEvent;
}

QString withText(const char* what, const QString& text) {
    return text.isEmpty() ? QString::fromLatin1(what)
                          : QStringLiteral("%1: %2").arg(QLatin1String(what), text);
}

} // namespace

QString monitorVerdictName(MonitorVerdict verdict) {
    switch (verdict) {
    case MonitorVerdict::Sent:
        return QStringLiteral("sent");
    case MonitorVerdict::SendFailed:
        return QStringLiteral("send failed");
    case MonitorVerdict::Accepted:
        return QStringLiteral("accepted");
    case MonitorVerdict::RejectedFunction:
        return QStringLiteral("rejected: function code");
    case MonitorVerdict::RejectedCrc:
        return QStringLiteral("rejected: CRC");
    case MonitorVerdict::RejectedShort:
        return QStringLiteral("rejected: too short");
    case MonitorVerdict::Echo:
        return QStringLiteral("echo");
    case MonitorVerdict::NoReply:
        return QStringLiteral("no reply");
    case MonitorVerdict::Discarded:
        return QStringLiteral("discarded");
    case MonitorVerdict::PortEvent:
        break;
    }
    return QStringLiteral("port events");
}

MonitorRow MonitorRow::of(const TrafficEvent& event) {
    return {event.time,  event.kind, verdictOf(event), event.verdict.outcome,
            event.bytes, event.text, event.frame};
}

QString MonitorRow::timeText() const {
    return time.toLocalTime().time().toString(QStringLiteral("hh:mm:ss.zzz"));
}

QString MonitorRow::directionText() const {
    switch (kind) {
    case TrafficKind::Sent:
    case TrafficKind::SendFailed:
        return QStringLiteral("TX");
    case TrafficKind::Received:
    case TrafficKind::Echo:
    case TrafficKind::Discarded:
        return QStringLiteral("RX");
    default:
        return {};
    }
}

QString MonitorRow::bytesText() const {
    return QString::fromStdString(toHexText(bytes));
}

QString MonitorRow::shownBytesText() const {
    if (bytes.size() <= ShownBytes) {
        return bytesText();
    }
    return QStringLiteral("%1 ... (%2 bytes)")
        .arg(QString::fromStdString(toHexText(std::span(bytes).first(ShownBytes))))
        .arg(bytes.size());
}

QString MonitorRow::verdictText() const {
    switch (kind) {
    case TrafficKind::Sent:
        return QStringLiteral("sent");
    case TrafficKind::SendFailed:
        return withText("send failed", text);
    case TrafficKind::Received:
        return QString::fromStdString(describeVerdict({outcome, std::nullopt}, bytes));
    case TrafficKind::Echo:
        return QStringLiteral("echo: own frame dropped");
    case TrafficKind::NoReply:
        return withText("no reply", text);
    case TrafficKind::Opened:
        return withText("port opened", text);
    case TrafficKind::OpenFailed:
        return withText("open failed", text);
    case TrafficKind::Closed:
        return withText("port closed", text);
    case TrafficKind::PortLost:
        return withText("port lost", text);
    case TrafficKind::Overflow:
        return QStringLiteral("receive buffer full: bytes dropped");
    case TrafficKind::EchoFound:
        return withText("echo found", text);
    case TrafficKind::PollDelayed:
        return withText("poll delayed", text);
    case TrafficKind::Line:
        return withText("line", text);
    case TrafficKind::Turnaround:
        return withText("turnaround", text);
    case TrafficKind::Discarded:
        return QString::fromStdString(describeFrame(frame, bytes));
    case TrafficKind::WriteRefused:
        return withText("write refused", text);
    }
    return {};
}

} // namespace tirno
