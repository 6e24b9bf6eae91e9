#pragma once

#include "link/traffic/traffic_event.h"
#include "settled_watch.h"
#include "trend_history.h"

#include <QTimer>
#include <QWidget>

class QChart;
class QChartView;
class QComboBox;
class QDateTimeAxis;
class QDoubleSpinBox;
class QHBoxLayout;
class QLabel;
class QLineSeries;
class QSpinBox;
class QValueAxis;

namespace tirno {

// The trend (`tirno --trend`, Ctrl+T on the panel): a window of its own plotting the display
// value (显示值, left axis) and AD_TOTO (right axis) of the accepted replies over the last 1,
// 10 or 60 minutes. AD_TOTO is the converter's raw sum before correction and tare: a display
// that moves while AD_TOTO stays flat points at the settings, not at the load. The plot
// stands still while the port is lost and says so. It is redrawn twice a second, not per
// reply.
//
// Below the plot: the mean, standard deviation, lowest and highest of each line over the
// last seconds the technician chooses (10 s at first, as the record's statistics before a
// gather), and whether the load has settled: the standard deviation of 显示值 over those
// seconds has stayed below a threshold (0.5 at first) for a time (5 s at first), so that
// "gather" can be clicked. Both are worked out from the plotted points, at most ten a second.
class TrendWindow final : public QWidget, public TrafficObserver {
    Q_OBJECT
public:
    static constexpr int ReplotIntervalMs = 500;
    // More points than a chart is wide in pixels draw nothing more.
    static constexpr std::size_t MaxPlottedPoints = 1200;
    static constexpr int DefaultStatisticsSeconds = 10;
    static constexpr double DefaultSettledThreshold = 0.5;
    static constexpr int DefaultSettledSeconds = 5;

    explicit TrendWindow(QWidget* parent = nullptr);

    void observe(const TrafficEvent& event) override;

    const TrendHistory& history() const { return history_; }
    qint64 spanMs() const;

    // What the timer does: the series, axes and statistics from the history now.
    void replot();
    const SettledWatch& settledWatch() const { return settled_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildStatisticsRow(QHBoxLayout& row);
    void buildSettledRow(QHBoxLayout& row);
    // The watch anew with the criterion in the fields, over the history it covers.
    void restartSettledWatch();
    void showSettled();
    void showStatistics();

    TrendHistory history_;
    SettledWatch settled_;
    QDateTime lastReply_;
    bool paused_ = false;
    bool dirty_ = false;
    QTimer replotTimer_;
    QComboBox* span_;
    QLabel* lastReplyLabel_;
    QLabel* status_;
    QChart* chart_;
    QChartView* chartView_;
    QLineSeries* display_;
    QLineSeries* adToto_;
    QDateTimeAxis* timeAxis_;
    QValueAxis* displayAxis_;
    QValueAxis* adTotoAxis_;
    QSpinBox* statisticsSeconds_;
    QLabel* displayStatistics_;
    QLabel* adTotoStatistics_;
    QDoubleSpinBox* settledThreshold_;
    QSpinBox* settledSeconds_;
    QLabel* settledLabel_;
};

} // namespace tirno
