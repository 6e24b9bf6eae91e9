#pragma once

#include "link/traffic_event.h"
#include "trend_history.h"

#include <QTimer>
#include <QWidget>

class QChart;
class QChartView;
class QComboBox;
class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QValueAxis;

namespace tirno {

// The trend (`tirno --trend`, Ctrl+T on the panel): a window of its own plotting the display
// value (显示值, left axis) and AD_TOTO (right axis) of the accepted replies over the last 1,
// 10 or 60 minutes. AD_TOTO is the converter's raw sum before correction and tare: a display
// that moves while AD_TOTO stays flat points at the settings, not at the load. The plot
// stands still while the port is lost and says so. It is redrawn twice a second, not per
// reply.
class TrendWindow final : public QWidget, public TrafficObserver {
    Q_OBJECT
public:
    static constexpr int ReplotIntervalMs = 500;
    // More points than a chart is wide in pixels draw nothing more.
    static constexpr std::size_t MaxPlottedPoints = 1200;

    explicit TrendWindow(QWidget* parent = nullptr);

    void observe(const TrafficEvent& event) override;

    const TrendHistory& history() const { return history_; }
    qint64 spanMs() const;

    // What the timer does: the series and axes from the history now.
    void replot();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TrendHistory history_;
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
};

} // namespace tirno
