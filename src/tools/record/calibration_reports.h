#pragma once

#include "calibration_record.h"
#include "link/traffic/appended_file.h"
#include "record_report.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace tirno {

class TrafficTap;

// The calibration record of a panel and its reports: the record watches the tap from the
// start (the session tells it of each write command through commandObserver()); a write the
// instrument did not take is told in a notice over the panel that stops nothing; Ctrl+R on
// the panel asks where to save a report, and `--report` writes one when the panel closes.
class CalibrationReports final : public QObject {
    Q_OBJECT
public:
    CalibrationReports(TrafficTap& tap, QString panelVersion);

    CalibrationRecord& record() { return record_; }
    CommandObserver& commandObserver() { return record_; }

    // Notices over `window`, and Ctrl+R there asks for a path (adding nothing to its look).
    void attachTo(QWidget& window);
    // Asks for a path with a file dialog that stops nothing, then writes the report there,
    // saying in a notice where it went or why it could not.
    void askAndWrite();
    // The report of the record as it stands now, at `pdfPath` with its JSON beside it.
    bool write(const QString& pdfPath, ForeignFiles foreign, QString& error) const;
    // From now on the record's JSON beside `pdfPath` is replaced whole whenever the record
    // grows, so that a panel that is killed, or a power cut, leaves the record as of its last
    // command. A write that fails is told through `notice`, and so is the first that
    // succeeds again.
    void keepRecordAt(const QString& pdfPath, ForeignFiles foreign, FileNotice notice);

private:
    void keepRecord();

    CalibrationRecord record_;
    QString panelVersion_;
    QPointer<QWidget> window_;
    QString keptAt_;
    ForeignFiles keptForeign_ = ForeignFiles::Kept;
    FileNotice keptNotice_;
    bool keepPending_ = false;
    bool keepFailing_ = false;
};

} // namespace tirno
