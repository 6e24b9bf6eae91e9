#include "calibration_reports.h"

#include "link/traffic/traffic_tap.h"
#include "record_json.h"
#include "record_report.h"
#include "tools/notice_box.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QShortcut>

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
        if (write(path, error)) {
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

bool CalibrationReports::write(const QString& pdfPath, QString& error) const {
    return writeRecordReport(recordJson(record_, QDateTime::currentDateTimeUtc(), panelVersion_),
                             pdfPath, error);
}

} // namespace tirno
