#include "calibration_reports.h"

#include "link/traffic/traffic_tap.h"
#include "record_json.h"
#include "record_report.h"
#include "tools/notice_box.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QShortcut>
#include <QTimer>
#include <utility>

namespace tirno {
namespace {

struct CalibrationReportsTexts {
    Q_DECLARE_TR_FUNCTIONS(tirno::CalibrationReports)
};

} // namespace

CalibrationReports::CalibrationReports(TrafficTap& tap, QString panelVersion)
    : panelVersion_(std::move(panelVersion)) {
    tap.addObserver(record_);
    connect(&record_, &CalibrationRecord::differenceFound, this,
            [this](const QString& message) { showNotice(window_, message); });
}

void CalibrationReports::attachTo(QWidget& window) {
    window_ = &window;
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), &window);
    connect(shortcut, &QShortcut::activated, this, &CalibrationReports::askAndWrite);
}

void CalibrationReports::askAndWrite() {
    const QString suggested = QDir::home().filePath(
        QStringLiteral("tirno-record-%1.pdf")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hhmmss"))));
    auto* dialog =
        new QFileDialog(window_, CalibrationReportsTexts::tr("TIRNO: save the calibration report"),
                        suggested, CalibrationReportsTexts::tr("PDF (*.pdf)"));
    dialog->setObjectName(QStringLiteral("tirnoReportDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    // Qt's own dialog: a platform's may run a loop of its own until it is answered.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
        QString error;
        // The dialog has asked whether to replace a file at the path, but not the JSON
        // beside it.
        if (write(path, ForeignFiles::PdfReplaced, error)) {
            showNotice(window_,
                       CalibrationReportsTexts::tr("记录报告已保存\n(The calibration report was "
                                                   "written to %1 and %2.)")
                           .arg(path, reportJsonPath(path)));
        } else {
            showNotice(window_,
                       CalibrationReportsTexts::tr("无法保存记录报告\n(The calibration report "
                                                   "cannot be written: %1)")
                           .arg(error));
        }
    });
    // Modal to the panel only while it asks, and without a loop of its own.
    dialog->open();
}

bool CalibrationReports::write(const QString& pdfPath, ForeignFiles foreign, QString& error) const {
    return writeRecordReport(recordJson(record_, QDateTime::currentDateTimeUtc(), panelVersion_),
                             pdfPath, foreign, error);
}

void CalibrationReports::keepRecordAt(const QString& pdfPath, ForeignFiles foreign,
                                      FileNotice notice) {
    keptAt_ = pdfPath;
    keptForeign_ = foreign;
    keptNotice_ = std::move(notice);
    connect(&record_, &CalibrationRecord::grew, this, [this] {
        // Once the traffic of this turn of the event loop has been recorded, in one write.
        if (!std::exchange(keepPending_, true)) {
            QTimer::singleShot(0, this, &CalibrationReports::keepRecord);
        }
    });
}

void CalibrationReports::keepRecord() {
    keepPending_ = false;
    QString error;
    const bool written =
        writeRecordJson(recordJson(record_, QDateTime::currentDateTimeUtc(), panelVersion_),
                        keptAt_, keptForeign_, error);
    if (written == !keepFailing_) {
        return;
    }
    keepFailing_ = !written;
    const QString json = reportJsonPath(keptAt_);
    keptNotice_(written ? QStringLiteral("the calibration record %1 is written again").arg(json)
                        : QStringLiteral("the calibration record %1 cannot be kept up to date: "
                                         "%2; the panel tries again when the record grows")
                              .arg(json, error));
}

} // namespace tirno
