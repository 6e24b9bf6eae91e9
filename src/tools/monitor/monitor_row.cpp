#include "monitor_row.h"

#include "protocol/hex_text.h"

#include <QCoreApplication>

namespace tirno {
namespace {

struct MonitorRowTexts {
    Q_DECLARE_TR_FUNCTIONS(tirno::MonitorRow)
};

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

// `what` is marked for translation where it is written.
QString withText(const char* what, const QString& text) {
    const QString words = MonitorRowTexts::tr(what);
    return text.isEmpty() ? words : QStringLiteral("%1: %2").arg(words, text);
}

} // namespace

QString monitorVerdictName(MonitorVerdict verdict) {
    switch (verdict) {
    case MonitorVerdict::Sent:
        return MonitorRowTexts::tr("sent");
    case MonitorVerdict::SendFailed:
        return MonitorRowTexts::tr("send failed");
    case MonitorVerdict::Accepted:
        return MonitorRowTexts::tr("accepted");
    case MonitorVerdict::RejectedFunction:
        return MonitorRowTexts::tr("rejected: function code");
    case MonitorVerdict::RejectedCrc:
        return MonitorRowTexts::tr("rejected: CRC");
    case MonitorVerdict::RejectedShort:
        return MonitorRowTexts::tr("rejected: too short");
    case MonitorVerdict::Echo:
        return MonitorRowTexts::tr("echo");
    case MonitorVerdict::NoReply:
        return MonitorRowTexts::tr("no reply");
    case MonitorVerdict::Discarded:
        return MonitorRowTexts::tr("discarded");
    case MonitorVerdict::PortEvent:
        break;
    }
    return MonitorRowTexts::tr("port events");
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
    return MonitorRowTexts::tr("%1 ... (%2 bytes)")
        .arg(QString::fromStdString(toHexText(std::span(bytes).first(ShownBytes))))
        .arg(bytes.size());
}

QString MonitorRow::verdictText() const {
    switch (kind) {
    case TrafficKind::Sent:
        return MonitorRowTexts::tr("sent");
    case TrafficKind::SendFailed:
        return withText(QT_TRANSLATE_NOOP("tirno::MonitorRow", "send failed"), text);
    case TrafficKind::Received:
        return QString::fromStdString(describeVerdict({outcome, std::nullopt}, bytes));
    case TrafficKind::Echo:
        return MonitorRowTexts::tr("echo: own frame dropped");
    case TrafficKind::NoReply:
        return withText(QT_TRANSLATE_NOOP("tirno::MonitorRow", "no reply"), text);
    case TrafficKind::Opened:
        return withText(QT_TRANSLATE_NOOP("tirno::MonitorRow", "port opened"), text);
    case TrafficKind::OpenFailed:
        return withText(QT_TRANSLATE_NOOP("tirno::MonitorRow", "open failed"), text);
    case TrafficKind::Closed:
        return withText(QT_TRANSLATE_NOOP("tirno::MonitorRow", "port closed"), text);
    case TrafficKind::PortLost:
        return withText(QT_TRANSLATE_NOOP("tirno::MonitorRow", "port lost"), text);
    case TrafficKind::Overflow:
        return MonitorRowTexts::tr("receive buffer full: bytes dropped");
    case TrafficKind::EchoFound:
        return withText(QT_TRANSLATE_NOOP("tirno::MonitorRow", "echo found"), text);
    case TrafficKind::PollDelayed:
        return withText(QT_TRANSLATE_NOOP("tirno::MonitorRow", "poll delayed"), text);
    case TrafficKind::Line:
        return withText(QT_TRANSLATE_NOOP("tirno::MonitorRow", "line"), text);
    case TrafficKind::Turnaround:
        return withText(QT_TRANSLATE_NOOP("tirno::MonitorRow", "turnaround"), text);
    case TrafficKind::Discarded:
        return QString::fromStdString(describeFrame(frame, bytes));
    case TrafficKind::WriteRefused:
        return withText(QT_TRANSLATE_NOOP("tirno::MonitorRow", "write refused"), text);
    }
    return {};
}

} // namespace tirno
