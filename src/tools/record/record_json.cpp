#include "record_json.h"

#include "link/traffic/iso_time.h"
#include "protocol/frame_verdict.h"

#include <QJsonArray>

namespace tirno {
namespace {

QJsonValue timeOrNull(const QDateTime& time) {
    return time.isValid() ? QJsonValue(isoLocalTime(time)) : QJsonValue();
}

template <typename Number> QJsonValue numberOrNull(const std::optional<Number>& number) {
    return number ? QJsonValue(static_cast<qint64>(*number)) : QJsonValue();
}

QJsonValue fieldValue(const ReadingField& field, const ReadingView& view) {
    if (field.tenths) {
        return field.valueOf(view);
    }
    return static_cast<qint64>(field.rawValueOf(view));
}

QJsonValue readingJson(const std::optional<RecordedReading>& reading) {
    if (!reading) {
        return {};
    }
    QJsonObject values;
    for (const ReadingField& field : readingFields()) {
        values[field.name()] = fieldValue(field, reading->view);
    }
    return QJsonObject{{"time", isoLocalTime(reading->time)},
                       {"address", reading->address},
                       {"correctionRange", numberOrNull(reading->correctionRange)},
                       {"values", values}};
}

QJsonArray changedFields(const CalibrationRecord& record) {
    QJsonArray changed;
    if (record.asFound() && record.asLeft()) {
        for (const ReadingField& field : readingFields()) {
            if (field.rawValueOf(record.asFound()->view) !=
                field.rawValueOf(record.asLeft()->view)) {
                changed.append(field.name());
            }
        }
    }
    return changed;
}

QJsonObject writeJson(const WriteOutcome& outcome) {
    QJsonObject write{{"register", outcome.write.registerNumber},
                      {"value", outcome.write.value},
                      {"field", outcome.field},
                      {"answer", answerName(outcome.answer)}};
    if (outcome.answer == WriteAnswer::Refused) {
        write["exceptionCode"] = outcome.exceptionCode;
        write["exception"] = QString::fromStdString(exceptionCodeText(outcome.exceptionCode));
    }
    return write;
}

QJsonValue checkJson(const std::optional<WriteCheck>& check) {
    if (!check) {
        return {};
    }
    QJsonArray values;
    for (const WriteCheck::Value& value : check->values()) {
        values.append(QJsonObject{{"field", value.field->name()},
                                  {"register", *value.field->writtenRegister},
                                  {"written", value.written},
                                  {"reported", numberOrNull(value.reported)},
                                  {"matches", value.matches()}});
    }
    const auto interruptedBy = check->interruptedBy();
    return QJsonObject{{"verdict", verdictName(check->verdict())},
                       {"replies", check->replies()},
                       {"decided", timeOrNull(check->decidedAt())},
                       {"interruptedBy", interruptedBy
                                             ? QJsonValue(commandButtonName(*interruptedBy))
                                             : QJsonValue()},
                       {"values", values}};
}

QJsonValue statisticsJson(const ReadingStatistics& statistics) {
    if (statistics.count == 0) {
        return {};
    }
    return QJsonObject{{"mean", statistics.mean},
                       {"standardDeviation", statistics.standardDeviation},
                       {"minimum", statistics.minimum},
                       {"maximum", statistics.maximum}};
}

QJsonValue gatherJson(const std::optional<GatherReadings>& gather) {
    if (!gather) {
        return {};
    }
    return QJsonObject{{"range", gather->range},
                       {"from", isoLocalTime(gather->from)},
                       {"to", isoLocalTime(gather->to)},
                       {"readings", static_cast<qint64>(gather->display.count)},
                       {"显示值", statisticsJson(gather->display)},
                       {"AD_TOTO", statisticsJson(gather->adToto)}};
}

QJsonArray commandsJson(const CalibrationRecord& record) {
    QJsonArray commands;
    for (const RecordedCommand& recorded : record.commands()) {
        const CommandRecord& command = recorded.command;
        QJsonArray writes;
        for (const WriteOutcome& outcome : command.writes) {
            writes.append(writeJson(outcome));
        }
        commands.append(QJsonObject{{"time", isoLocalTime(command.clickedAt)},
                                    {"button", commandButtonName(command.button)},
                                    {"address", command.address},
                                    {"complete", command.complete},
                                    {"writes", writes},
                                    {"check", checkJson(recorded.check)},
                                    {"correctionRange", numberOrNull(recorded.correctionRange)},
                                    {"gather", gatherJson(recorded.gather)}});
    }
    return commands;
}

QString portEventName(TrafficKind kind) {
    switch (kind) {
    case TrafficKind::Opened:
        return QStringLiteral("opened");
    case TrafficKind::Closed:
        return QStringLiteral("closed");
    case TrafficKind::PortLost:
        return QStringLiteral("lost");
    default:
        break;
    }
    return {};
}

QJsonArray portEventsJson(const CalibrationRecord& record) {
    QJsonArray events;
    for (const PortEvent& event : record.portEvents()) {
        events.append(QJsonObject{{"time", isoLocalTime(event.time)},
                                  {"event", portEventName(event.kind)},
                                  {"text", event.text}});
    }
    return events;
}

QJsonArray trendJson(const CalibrationRecord& record) {
    QJsonArray trend;
    for (const TrendSecond& second : record.trend().seconds()) {
        trend.append(QJsonObject{
            {"time", isoLocalTime(QDateTime::fromMSecsSinceEpoch(second.msecsSinceEpoch))},
            {"显示值", QJsonArray{second.displayLow, second.displayHigh}},
            {"AD_TOTO", QJsonArray{second.adTotoLow, second.adTotoHigh}}});
    }
    return trend;
}

} // namespace

QJsonObject recordJson(const CalibrationRecord& record, const QDateTime& madeAt,
                       const QString& panelVersion) {
    const auto& asLeft = record.asLeft();
    const QString device = record.device();
    return QJsonObject{
        {"record", QStringLiteral("TIRNO calibration record")},
        {"format", 1},
        {"made", isoLocalTime(madeAt)},
        {"panelVersion", panelVersion},
        {"port", device.isEmpty()
                     ? QJsonValue()
                     : QJsonObject{{"device", device}, {"settings", record.lineSettings()}}},
        {"address", asLeft ? QJsonValue(asLeft->address) : QJsonValue()},
        {"instrumentADD", asLeft ? QJsonValue(asLeft->view.ADD) : QJsonValue()},
        {"validReply", asLeft.has_value()},
        {"asFound", readingJson(record.asFound())},
        {"asLeft", readingJson(asLeft)},
        {"changed", changedFields(record)},
        {"gatherSpanSeconds", CalibrationRecord::GatherSpanMs / 1000},
        {"commands", commandsJson(record)},
        {"portEvents", portEventsJson(record)},
        {"trend", trendJson(record)}};
}

QString answerName(WriteAnswer answer) {
    switch (answer) {
    case WriteAnswer::Accepted:
        return QStringLiteral("accepted");
    case WriteAnswer::Refused:
        return QStringLiteral("refused");
    case WriteAnswer::NoAnswer:
        return QStringLiteral("no answer");
    case WriteAnswer::NotSent:
        return QStringLiteral("not sent");
    }
    return {};
}

} // namespace tirno
