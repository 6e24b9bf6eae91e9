#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace tirno {

// The JSON file beside a report: the same name with ".json" for its ".pdf" (or added when
// it has none).
QString reportJsonPath(const QString& pdfPath);

// Which existing files that are not the panel's own a report may replace: none, the PDF alone
// (the save dialog has asked the technician about it), or both (--report-replace).
enum class ForeignFiles { Kept, PdfReplaced, BothReplaced };

// Why a report cannot go to a path; `foreign` when the only reason is that a file there is
// not one of the panel's own, which the technician may allow to be replaced.
struct ReportRefusal {
    QString text;
    bool foreign = false;
};

// Whether `bytes` are a report of the panel's: a PDF with the title and creator its writer
// gives it, or a JSON record with the panel's format marker. The name counts for nothing.
bool isOwnReportPdf(const QByteArray& bytes);
bool isOwnRecordJson(const QByteArray& bytes);

// Why the report and its JSON cannot be written at `pdfPath`, or nothing when they can: an
// empty path, a path that is not a regular file (a directory, a device, a FIFO, a socket, a
// link to nothing), an existing file that is not the panel's own (unless `foreign` allows
// it), or one that cannot be written. Nothing is changed; a file made to find out whether
// the directory takes one is removed again.
std::optional<ReportRefusal> reportRefusal(const QString& pdfPath, ForeignFiles foreign);

// The path a report file is written to: the file a link leads to, so that the link stays.
QString reportTarget(const QString& path);

// Writes the record's report as a PDF (Qt's own PDF writer, A4) and its JSON beside it: both
// whole, or neither replaces what was there (replaceFilesWhole). False with the reason in
// `error` when the paths are refused or a write failed; the reason then says whether
// anything was replaced.
bool writeRecordReport(const QJsonObject& record, const QString& pdfPath, ForeignFiles foreign,
                       QString& error);

// Writes the record's JSON alone beside the report path, whole and replaced in one step, as
// the panel keeps it while the session goes on.
bool writeRecordJson(const QJsonObject& record, const QString& pdfPath, ForeignFiles foreign,
                     QString& error);

} // namespace tirno
