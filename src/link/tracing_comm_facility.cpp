/*
 * Wraps another comm facility and writes a timestamped line for opening, closing, sending, reading
 * and errors, while passing the calls and events through. Calls go to the inner facility first
 * where the line depends on their outcome. Events travel the other way: the inner signal is
 * traced, then emitted again for this object's listeners.
 */
#include "tracing_comm_facility.h"

#include "protocol/hex_text.h"
#include "protocol/input_verdict.h"

#include <QDateTime>

namespace tirno {
namespace {

QString hex(std::span<const std::uint8_t> bytes) {
    return QString::fromStdString(toHexText(bytes));
}

} // namespace

// Both the facility and the stream are borrowed, so they must outlive this object.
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
    // Failure is tested first: after a failed open from closed, open differs from wasOpen too, and
    // the next branch would report "OPEN".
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
    // Reading takes the bytes out of the inner facility, so the same vector is traced and then
    // returned.
    line(QStringLiteral("RX %1 %2")
             .arg(hex(bytes), QString::fromStdString(describeVerdict(judgeInput(bytes), bytes))));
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
    case CommEvent::Receive:
    case CommEvent::None:
        break;
    }
    // Emitted after tracing, so an error line stands ahead of anything a listener's own calls
    // write.
    emit onComm();
}

void TracingCommFacility::line(const QString& text) {
    out_ << QDateTime::currentDateTime().toString(Qt::ISODateWithMs) << ' ' << text << Qt::endl;
}

} // namespace tirno
