#pragma once

// The calibration record: what the instrument held when the technician found it, every write
// command with the instrument's answer to each write and whether it then reported what was
// written, how settled the load was at each gather, and what the instrument held when they
// left. It is built only from what the panel receives and sends; it sends nothing.

#include "link/traffic/traffic_event.h"
#include "session/command_record.h"
#include "session_trend.h"
#include "tools/trend/reading_statistics.h"
#include "write_check.h"

#include <QObject>
#include <deque>
#include <optional>
#include <vector>

namespace tirno {

// One accepted reply: when, from which address, and its values.
struct RecordedReading {
    QDateTime time; // UTC
    std::uint8_t address = 0;
    ReadingView view;
    // The correction range the values belong to, when a gather in this session chose it.
    std::optional<int> correctionRange;
};

// The replies over the seconds before a "gather" was clicked.
struct GatherReadings {
    int range = 0;
    QDateTime from;            // UTC
    QDateTime to;              // the click
    ReadingStatistics display; // 显示值, in units
    ReadingStatistics adToto;
};

struct RecordedCommand {
    CommandRecord command;
    std::optional<WriteCheck> check;      // settings and correction "SAVE"
    std::optional<GatherReadings> gather; // "gather"
    // The range a correction "SAVE" stored into, when a gather in this session chose it.
    std::optional<int> correctionRange;
};

// The port opening (text "DEVICE SETTINGS"), closing (the device) or lost ("DEVICE: reason").
struct PortEvent {
    TrafficKind kind;
    QDateTime time; // UTC
    QString text;
};

class CalibrationRecord final : public QObject, public TrafficObserver, public CommandObserver {
    Q_OBJECT
public:
    // The replies before a gather's click that its statistics cover.
    static constexpr qint64 GatherSpanMs = 10'000;

    void observe(const TrafficEvent& event) override;
    void commandEnded(const CommandRecord& command) override;

    // The first accepted reply of the session, and the last so far; empty before any.
    const std::optional<RecordedReading>& asFound() const { return asFound_; }
    const std::optional<RecordedReading>& asLeft() const { return asLeft_; }
    const std::vector<RecordedCommand>& commands() const { return commands_; }
    const std::vector<PortEvent>& portEvents() const { return portEvents_; }
    const SessionTrend& trend() const { return trend_; }

    // The device and line settings of the last opening ("/dev/ttyUSB0", "9600,N,8,1").
    QString device() const;
    QString lineSettings() const;

signals:
    // A check found that the instrument does not report what was written, once per check:
    // a message for the technician. Values whose writes it refused are left out, and a check
    // that differs only in them is not told again: the session told the refusal.
    void differenceFound(const QString& message);
    // Something was added that the record keeps for good: a port event, the reading as
    // found, a write command, a check's decision. Not for every reply, which changes only
    // the reading as left and the trend.
    void grew();

private:
    struct RecentReading {
        qint64 msecs;
        double display;
        double adToto;
    };
    void accept(const QDateTime& time, std::uint8_t address, const ReadingView& view);
    GatherReadings gatherReadings(int range, const QDateTime& clickedAt) const;
    QString differenceMessage(const RecordedCommand& command) const;

    std::optional<RecordedReading> asFound_;
    std::optional<RecordedReading> asLeft_;
    std::vector<RecordedCommand> commands_;
    std::vector<PortEvent> portEvents_;
    SessionTrend trend_;
    // The replies of the last minute, for a gather's statistics: a command is told of once
    // it has ended, seconds after its click.
    std::deque<RecentReading> recent_;
    std::optional<int> gatheredRange_;
};

} // namespace tirno
