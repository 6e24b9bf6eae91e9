#include "record_report.h"

#include "record_report_html.h"
#include "record_trend_picture.h"

#include <QFile>
#include <QJsonDocument>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <QUrl>

namespace tirno {
namespace {

bool writable(const QString& path, QString& error) {
    QFile file(path);
    const bool existed = file.exists();
    // Append leaves a report already there as it is.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    file.close();
    if (!existed) {
        file.remove();
    }
    return true;
}

bool commit(QSaveFile& file, QString& error) {
    if (!file.commit()) {
        error = QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    return true;
}

} // namespace

QString reportJsonPath(const QString& pdfPath) {
    QString base = pdfPath;
    if (base.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        base.chop(4);
    }
    return base + QLatin1String(".json");
}

bool reportPathsWritable(const QString& pdfPath, QString& error) {
    return writable(pdfPath, error) && writable(reportJsonPath(pdfPath), error);
}

bool writeRecordReport(const QJsonObject& record, const QString& pdfPath, QString& error) {
    QSaveFile json(reportJsonPath(pdfPath));
    QSaveFile pdf(pdfPath);
    if (!json.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("%1: %2").arg(json.fileName(), json.errorString());
        return false;
    }
    if (!pdf.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("%1: %2").arg(pdfPath, pdf.errorString());
        return false;
    }
    json.write(QJsonDocument(record).toJson(QJsonDocument::Indented));

    {
        QPdfWriter writer(&pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        writer.setTitle(QStringLiteral("TIRNO calibration record"));
        writer.setCreator(
            QStringLiteral("tirno %1").arg(record[QStringLiteral("panelVersion")].toString()));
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
        document.addResource(QTextDocument::ImageResource,
                             QUrl(QString::fromLatin1(TrendPictureName)),
                             recordTrendPicture(record, QSize(1320, 540)));
        document.setHtml(recordReportHtml(record));
        document.print(&writer);
    }
    return commit(pdf, error) && commit(json, error);
}

} // namespace tirno
