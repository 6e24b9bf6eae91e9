#include "calibration_record.h"

#include "protocol/register_map.h"

#include <QCoreApplication>
#include <algorithm>

namespace tirno {
namespace {

constexpr qint64 RecentReadingsMs = 60'000;

struct GatherWrite {
    int range;
    // Refused, or never sent: the instrument kept the range it had.
    bool taken;
};

std::optional<GatherWrite> gatherWriteOf(const CommandRecord& command) {
    for (const WriteOutcome& outcome : command.writes) {
        const auto code = std::ranges::find(Gather, outcome.write.value);
        if (outcome.write.registerNumber == CommandRegister && code != Gather.end()) {
            return GatherWrite{static_cast<int>(code - Gather.begin()) + 1,
                               outcome.answer != WriteAnswer::Refused &&
                                   outcome.answer != WriteAnswer::NotSent};
        }
    }
    return std::nullopt;
}

} // namespace

void CalibrationRecord::observe(const TrafficEvent& event) {
    switch (event.kind) {
    case TrafficKind::Opened:
    case TrafficKind::Closed:
    case TrafficKind::PortLost:
        portEvents_.push_back({event.kind, event.time, event.text});
        emit grew();
        break;
    case TrafficKind::Received:
        if (event.verdict.reading) {
            accept(event.time, event.bytes.front(), *event.verdict.reading);
        }
        break;
    default:
        break;
    }
}

void CalibrationRecord::accept(const QDateTime& time, std::uint8_t address,
                               const ReadingView& view) {
    const RecordedReading reading{time, address, view, gatheredRange_};
    const bool first = !asFound_;
    if (first) {
        asFound_ = reading;
    }
    asLeft_ = reading;

    const qint64 msecs = time.toMSecsSinceEpoch();
    const double display = static_cast<double>(view.DisplayValue) / 10.0;
    const auto adToto = static_cast<double>(view.AD_TOTO);
    trend_.add(msecs, display, adToto);
    recent_.push_back({msecs, display, adToto});
    while (recent_.front().msecs < msecs - RecentReadingsMs) {
        recent_.pop_front();
    }

    bool decided = false;
    for (RecordedCommand& command : commands_) {
        if (command.check && command.check->observe(view, time)) {
            decided = true;
            if (command.check->verdict() == WriteCheck::Verdict::Differs &&
                !command.check->untoldDifferenceText().isEmpty()) {
                emit differenceFound(differenceMessage(command));
            }
        }
    }
    if (first || decided) {
        emit grew();
    }
}

void CalibrationRecord::commandEnded(const CommandRecord& command) {
    for (RecordedCommand& earlier : commands_) {
        if (earlier.check && earlier.check->isUpsetBy(command.button)) {
            earlier.check->interrupt(command.button, command.clickedAt);
        }
    }
    RecordedCommand recorded{command, WriteCheck::of(command), std::nullopt, std::nullopt};
    if (command.button == CommandButton::Gather) {
        if (const auto gather = gatherWriteOf(command)) {
            recorded.gather = gatherReadings(gather->range, command.clickedAt);
            if (gather->taken) {
                gatheredRange_ = gather->range;
            }
        }
    } else if (command.button == CommandButton::CorrectionSave) {
        recorded.correctionRange = gatheredRange_;
    }
    commands_.push_back(std::move(recorded));
    emit grew();
}

GatherReadings CalibrationRecord::gatherReadings(int range, const QDateTime& clickedAt) const {
    const qint64 to = clickedAt.toMSecsSinceEpoch();
    const qint64 from = to - GatherSpanMs;
    std::vector<double> display;
    std::vector<double> adToto;
    for (const RecentReading& reading : recent_) {
        if (reading.msecs >= from && reading.msecs <= to) {
            display.push_back(reading.display);
            adToto.push_back(reading.adToto);
        }
    }
    return {range, clickedAt.addMSecs(-GatherSpanMs), clickedAt, statisticsOf(display),
            statisticsOf(adToto)};
}

QString CalibrationRecord::differenceMessage(const RecordedCommand& command) const {
    return QCoreApplication::translate("tirno::CalibrationRecord",
                                       "写入值未生效: %1\n(After the %1 of %2 the instrument "
                                       "reports %3. The calibration record keeps it.)")
        .arg(commandButtonName(command.command.button),
             command.command.clickedAt.toLocalTime().toString(QStringLiteral("hh:mm:ss")),
             command.check->untoldDifferenceText());
}

QString CalibrationRecord::device() const {
    for (auto event = portEvents_.rbegin(); event != portEvents_.rend(); ++event) {
        if (event->kind == TrafficKind::Opened) {
            return event->text.section(QLatin1Char(' '), 0, -2);
        }
    }
    return {};
}

QString CalibrationRecord::lineSettings() const {
    for (auto event = portEvents_.rbegin(); event != portEvents_.rend(); ++event) {
        if (event->kind == TrafficKind::Opened) {
            return event->text.section(QLatin1Char(' '), -1);
        }
    }
    return {};
}

} // namespace tirno
