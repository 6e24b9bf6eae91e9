#pragma once

#include <QJsonObject>
#include <QString>

namespace tirno {

// The JSON file beside a report: the same name with ".json" for its ".pdf" (or added when
// it has none).
QString reportJsonPath(const QString& pdfPath);

// Whether the report and its JSON can be written at `pdfPath`; the reason in `error` when
// not. A file it had to create to find out is removed again.
bool reportPathsWritable(const QString& pdfPath, QString& error);

// Writes the record's report as a PDF (Qt's own PDF writer, A4) and its JSON beside it, each
// replaced in one step. False with the reason in `error` when either cannot be written.
bool writeRecordReport(const QJsonObject& record, const QString& pdfPath, QString& error);

} // namespace tirno
