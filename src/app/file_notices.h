#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <vector>

namespace tirno {

class FrameTrace;

// Where the panel's own files say that a write failed and that they write again (the trace
// file, the readings log, the record kept beside the report, a save of the traffic monitor):
// one line on standard error, a FILE line in every frame trace, and, for the files written
// while the panel runs, a window beside the panel that lists them. The same window lists the
// lines of ports.conf that cannot be used. It is not modal and waits for nothing: polling and
// the technician's work go on under it. Without it a technician who started the panel from
// the desktop's menu would never learn that the readings are not being logged, or why a COM
// entry does not open the adapter assigned to it.
class FileNotices {
public:
    // `panel` is the panel's top-level window, above which the notice window stays.
    explicit FileNotices(QWidget& panel) : panel_(panel) {}

    void addTrace(FrameTrace& trace) { traces_.push_back(&trace); }
    // Standard error, the traces and the notice window.
    void report(const QString& text);
    // Standard error and the traces: for a failure already told in a window of its own.
    void note(const QString& text);
    // The notice window alone: for what was said on standard error before the panel's
    // window existed (a line of ports.conf that cannot be used).
    void show(const QString& text);

    // The notice window once a notice came, for tests.
    QMessageBox* window() const { return window_; }

private:
    QWidget& panel_;
    std::vector<FrameTrace*> traces_;
    QPointer<QMessageBox> window_;
    QStringList shown_;
};

} // namespace tirno
