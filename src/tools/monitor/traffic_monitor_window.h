#pragma once

#include "link/traffic/appended_file.h"
#include "monitor_row.h"
#include "traffic_ring_model.h"

#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>

class QLabel;
class QPushButton;
class QTableView;

namespace tirno {

// The traffic monitor (`tirno --monitor`, Ctrl+M on the panel): a window of its own listing
// every frame sent and received with its time, direction, bytes and verdict, the newest
// 10,000 of them, with counts per verdict, under a header with the line's verdict. Paused,
// it adds no rows but goes on counting.
// Rows and counts reach the widgets five times a second, not per event: a repaint of a full
// table takes a few milliseconds, and ten a second would add several percent to the CPU a
// 1 ms poll costs.
class TrafficMonitorWindow final : public QWidget, public TrafficObserver {
    Q_OBJECT
public:
    static constexpr int PublishIntervalMs = 200;

    explicit TrafficMonitorWindow(QWidget* parent = nullptr);

    void observe(const TrafficEvent& event) override;

    // Writes the rows shown, one tab-separated line each, then the counts; false with the
    // reason in `error` when the file cannot be written, also when only its end could not be.
    bool saveTo(const QString& path, QString& error) const;
    // What "Save..." does once a file is chosen: saves, and when that fails says so in a box
    // on this window that returns at once and leaves the panel running, and to the notice.
    // True when saved.
    bool saveAndTell(const QString& path);
    // Where a failed save is told besides this window (standard error and the trace).
    void setFileNotice(FileNotice notice) { fileNotice_ = std::move(notice); }

    std::uint64_t count(MonitorVerdict verdict) const {
        return counts_[static_cast<std::size_t>(verdict)];
    }
    // The counts as the window shows them: "sent 2 | send failed 0 | accepted 1 | ...".
    QString countsText() const;
    const TrafficRingModel& model() const { return model_; }

    // The header: "Line: " and `text`; from then on each line note and port event sets it.
    void showLine(const QString& text);
    QString lineText() const { return lineText_; }

    // What the timer does: the rows held and the counts to the widgets now.
    void publish();

private:
    void clearAll();
    void saveAs();

    TrafficRingModel model_;
    std::array<std::uint64_t, MonitorVerdictCount> counts_{};
    bool countsChanged_ = false;
    QString lineText_;
    bool lineChanged_ = false;
    QTimer publishTimer_;
    QTableView* table_;
    QPushButton* pause_;
    QLabel* countsLabel_;
    QLabel* lineLabel_;
    FileNotice fileNotice_;
};

} // namespace tirno
