#pragma once

#include "traffic_event.h"

#include <QTextStream>

namespace tirno {

// The frame trace of `tirno --trace`: one line per traffic event, a timestamp first (local
// time with its offset from UTC, as the readings log and the record write it, so that the
// three can be laid side by side), written to a stream (standard error or a file) and
// flushed at once, so a crash loses no line already written.
class FrameTrace final : public TrafficObserver {
public:
    explicit FrameTrace(QTextStream& out) : out_(out) {}
    void observe(const TrafficEvent& event) override;
    // A line of the panel's own beside the traffic, such as a file that failed: `text` after
    // the timestamp of `time` (UTC).
    void note(const QDateTime& time, const QString& text);

    // The line for `event` without its timestamp, e.g. "TX FF 03 00 14 00 32 91 C5" or
    // "RX FF 06 ... rejected: function code 06".
    static QString lineFor(const TrafficEvent& event);

private:
    QTextStream& out_;
};

} // namespace tirno
