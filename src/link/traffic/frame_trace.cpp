#include "frame_trace.h"

#include "iso_time.h"
#include "protocol/hex_text.h"

namespace tirno {
namespace {

QString hex(const std::vector<std::uint8_t>& bytes) {
    return QString::fromStdString(toHexText(bytes));
}

} // namespace

void FrameTrace::observe(const TrafficEvent& event) {
    note(event.time, lineFor(event));
}

void FrameTrace::note(const QDateTime& time, const QString& text) {
    out_ << isoLocalTime(time) << ' ' << text << Qt::endl;
}

QString FrameTrace::lineFor(const TrafficEvent& event) {
    switch (event.kind) {
    case TrafficKind::Opened:
        return "OPEN " + event.text;
    case TrafficKind::OpenFailed:
        return "OPEN FAILED " + event.text;
    case TrafficKind::Closed:
        return "CLOSE " + event.text;
    case TrafficKind::Sent:
        return "TX " + hex(event.bytes);
    case TrafficKind::SendFailed:
        return QStringLiteral("TX FAILED %1: %2").arg(hex(event.bytes), event.text);
    case TrafficKind::Received:
        return QStringLiteral("RX %1 %2")
            .arg(hex(event.bytes),
                 QString::fromStdString(describeVerdict(event.verdict, event.bytes)));
    case TrafficKind::Echo:
        return "ECHO " + hex(event.bytes);
    case TrafficKind::PortLost:
        return "ERROR port lost " + event.text;
    case TrafficKind::Overflow:
        return QStringLiteral("ERROR receive buffer overflow: bytes dropped");
    case TrafficKind::EchoFound:
        return "ECHO FOUND " + event.text;
    case TrafficKind::NoReply:
        return "NO REPLY " + event.text;
    case TrafficKind::PollDelayed:
        return "DELAYED " + event.text;
    case TrafficKind::WriteRefused:
        return "REFUSED " + event.text;
    case TrafficKind::Line:
        return "LINE " + event.text;
    case TrafficKind::Turnaround:
        return "TURNAROUND " + event.text;
    case TrafficKind::Discarded:
        return QStringLiteral("RX %1 %2")
            .arg(hex(event.bytes), QString::fromStdString(describeFrame(event.frame, event.bytes)));
    }
    return {};
}

} // namespace tirno
