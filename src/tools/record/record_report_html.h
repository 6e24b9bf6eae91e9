#pragma once

#include <QJsonObject>
#include <QString>

namespace tirno {

// The name the report's text refers to the trend picture by.
inline constexpr const char* TrendPictureName = "trend.png";

// The report's text as rich text for QTextDocument, made from the record's JSON: the header,
// as found beside as left with each changed value marked, the write commands with their
// answers and checks, the readings at each gather, the trend picture and the port's events.
QString recordReportHtml(const QJsonObject& record);

} // namespace tirno
