#pragma once

#include "calibration_record.h"

#include <QJsonObject>

namespace tirno {

// The record as the JSON file beside its report holds it, made at `madeAt` by the panel of
// `panelVersion`. The README lists its fields. The PDF report is written from this object,
// so that the two hold the same.
QJsonObject recordJson(const CalibrationRecord& record, const QDateTime& madeAt,
                       const QString& panelVersion);

// The "answer" texts of the writes: "accepted", "refused", "no answer", "not sent".
QString answerName(WriteAnswer answer);

} // namespace tirno
