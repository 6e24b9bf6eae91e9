#include "record_report.h"

#include "link/traffic/replaced_files.h"
#include "record_report_html.h"
#include "record_trend_picture.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPdfWriter>
#include <QTextDocument>
#include <QUrl>

namespace tirno {
namespace {

const QString RecordMarker = QStringLiteral("TIRNO calibration record");
const QString CreatorPrefix = QStringLiteral("tirno ");

// A text of the PDF's document information as Qt's PDF writer puts it there: UTF-16 with its
// byte order mark, high byte first.
QByteArray pdfInfoText(const QString& text) {
    QByteArray bytes("\xFE\xFF");
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() >> 8));
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
    }
    return bytes;
}

bool writable(const QString& path, QString& error) {
    QFile file(path);
    const bool existed = file.exists();
    // Append leaves a report already there as it is.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    file.close();
    if (!existed) {
        file.remove();
    }
    return true;
}

// Why the file at `path` may not be replaced by a report file, if it may not.
std::optional<ReportRefusal> targetRefusal(const QString& path, bool foreignReplaced,
                                           bool (*isOwn)(const QByteArray&)) {
    if (const auto kind = notARegularFile(path)) {
        return ReportRefusal{
            QStringLiteral("%1 is %2, not a regular file; a report goes only into a file")
                .arg(path, *kind)};
    }
    QFile file(reportTarget(path));
    if (file.exists() && !foreignReplaced) {
        if (!file.open(QIODevice::ReadOnly)) {
            return ReportRefusal{
                QStringLiteral("cannot read %1: %2").arg(path, file.errorString())};
        }
        // Far larger than any report of the panel's: not read in to find out.
        constexpr qint64 LargestReport = 64 * 1024 * 1024;
        if (file.size() > LargestReport || !isOwn(file.readAll())) {
            return ReportRefusal{
                QStringLiteral("%1 is not a report of tirno's; it is left as it is").arg(path),
                true};
        }
    }
    QString error;
    if (!writable(reportTarget(path), error)) {
        return ReportRefusal{error};
    }
    // The file is replaced by a rename in its directory, which must take a new file even
    // where the file itself may be written.
    if (const auto reason = cannotReplaceAt(reportTarget(path))) {
        return ReportRefusal{QStringLiteral("cannot write %1: %2").arg(path, *reason)};
    }
    return std::nullopt;
}

QByteArray pdfOf(const QJsonObject& record) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    // The two by which a later run knows the file for one of its own reports.
    writer.setTitle(RecordMarker);
    writer.setCreator(CreatorPrefix + record[QStringLiteral("panelVersion")].toString());
    QTextDocument document;
    // Laid out on the page at 96 dpi, the resolution the picture's width is given in;
    // unpaginated, the document would add margins of its own inside the page's.
    constexpr double LayoutDpi = 96;
    document.setPageSize(writer.pageLayout().paintRectPoints().size() * (LayoutDpi / 72));
    // Shaped, "fi" becomes a ligature, which a search of the PDF's text for "confirmed"
    // would not find. Scripts that need shaping are shaped all the same.
    QFont font = document.defaultFont();
    font.setStyleStrategy(QFont::PreferNoShaping);
    document.setDefaultFont(font);
    // Drawn at twice the size it is shown at, so that it stays sharp when printed.
    document.addResource(QTextDocument::ImageResource, QUrl(QString::fromLatin1(TrendPictureName)),
                         recordTrendPicture(record, QSize(1320, 540)));
    document.setHtml(recordReportHtml(record));
    document.print(&writer);
    return bytes;
}

QByteArray jsonOf(const QJsonObject& record) {
    return QJsonDocument(record).toJson(QJsonDocument::Indented);
}

} // namespace

QString reportJsonPath(const QString& pdfPath) {
    QString base = pdfPath;
    if (base.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        base.chop(4);
    }
    return base + QLatin1String(".json");
}

bool isOwnReportPdf(const QByteArray& bytes) {
    return bytes.startsWith("%PDF-") && bytes.contains(pdfInfoText(RecordMarker)) &&
           bytes.contains(pdfInfoText(CreatorPrefix));
}

bool isOwnRecordJson(const QByteArray& bytes) {
    const QJsonObject record = QJsonDocument::fromJson(bytes).object();
    return record[QStringLiteral("record")].toString() == RecordMarker &&
           record[QStringLiteral("format")].isDouble();
}

std::optional<ReportRefusal> reportRefusal(const QString& pdfPath, ForeignFiles foreign) {
    if (pdfPath.isEmpty()) {
        return ReportRefusal{QStringLiteral("the file name is empty")};
    }
    if (auto refusal = targetRefusal(pdfPath, foreign != ForeignFiles::Kept, isOwnReportPdf)) {
        return refusal;
    }
    return targetRefusal(reportJsonPath(pdfPath), foreign == ForeignFiles::BothReplaced,
                         isOwnRecordJson);
}

QString reportTarget(const QString& path) {
    const QFileInfo info(path);
    return info.isSymLink() && info.exists() ? info.canonicalFilePath() : path;
}

bool writeRecordReport(const QJsonObject& record, const QString& pdfPath, ForeignFiles foreign,
                       QString& error) {
    if (const auto refusal = reportRefusal(pdfPath, foreign)) {
        error = refusal->text;
        return false;
    }
    if (!replaceFilesWhole({{reportTarget(pdfPath), pdfOf(record)},
                            {reportTarget(reportJsonPath(pdfPath)), jsonOf(record)}},
                           error)) {
        error.prepend(QStringLiteral("cannot write "));
        return false;
    }
    return true;
}

bool writeRecordJson(const QJsonObject& record, const QString& pdfPath, ForeignFiles foreign,
                     QString& error) {
    const QString jsonPath = reportJsonPath(pdfPath);
    if (const auto refusal =
            targetRefusal(jsonPath, foreign == ForeignFiles::BothReplaced, isOwnRecordJson)) {
        error = refusal->text;
        return false;
    }
    if (!replaceFilesWhole({{reportTarget(jsonPath), jsonOf(record)}}, error)) {
        error.prepend(QStringLiteral("cannot write "));
        return false;
    }
    return true;
}

} // namespace tirno
