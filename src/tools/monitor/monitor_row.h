#pragma once

#include "link/traffic/traffic_event.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace tirno {

// What the traffic monitor counts an event as. Inputs are told apart by why they were
// rejected, since that is what a technician looks for on a bad line.
enum class MonitorVerdict {
    Sent,
    SendFailed,
    Accepted,
    RejectedFunction, // the function code (position 1) is not 3: an exception, a write echo, noise
    RejectedCrc,
    RejectedShort, // too short for the reply test or for the decoded registers
    Echo,          // a frame of ours that came back and was dropped
    NoReply,
    Discarded, // bytes thrown away unjudged: a write's answer, an exception, a tail, noise
    PortEvent, // opened, closed, lost, overflow and the panel's other notes (the line's verdict)
};
inline constexpr std::size_t MonitorVerdictCount = 10;

// The name of a verdict in the counts line: "sent", "rejected: CRC", "no reply", ...
QString monitorVerdictName(MonitorVerdict verdict);

// One event as the monitor keeps it: the bytes raw, formatted only when a row is drawn or
// saved, so that an event costs a copy and no text at 1000 polls a second.
struct MonitorRow {
    // Kept as it came, in UTC: only the rows drawn or saved are turned into local time.
    QDateTime time;
    TrafficKind kind = TrafficKind::Sent;
    MonitorVerdict verdict = MonitorVerdict::PortEvent;
    InputOutcome outcome = InputOutcome::TooShort; // of a received input
    std::vector<std::uint8_t> bytes;
    QString text;
    FrameVerdict frame; // of discarded bytes

    static MonitorRow of(const TrafficEvent& event);

    QString timeText() const;      // "hh:mm:ss.zzz", local time
    QString directionText() const; // "TX", "RX", or empty for port events and notes
    QString bytesText() const;     // "FF 03 00 14 00 32 91 C5"
    // The first ShownBytes bytes, then "... (105 bytes)": a whole reply is wider than the
    // column, and laying out text that is then elided is most of a repaint's cost.
    QString shownBytesText() const;
    static constexpr std::size_t ShownBytes = 24;
    // "accepted", "rejected: CRC", "echo: own frame dropped", "no reply: ...",
    // "port lost: /dev/ttyUSB0: ...", "line: silent: ..."
    QString verdictText() const;
};

} // namespace tirno
