#include "trend_window.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

namespace tirno {
namespace {

constexpr qint64 MinuteMs = 60 * 1000;

// The axis range of `points`' values, widened when they are all one value.
std::pair<double, double> rangeOf(const std::vector<QPointF>& points) {
    // `points` must not be empty, since both iterators are dereferenced; replot returns earlier
    // when it has nothing to show.
    const auto [low, high] =
        std::minmax_element(points.begin(), points.end(),
                            [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
    // A twentieth of the spread, but at least 0.5: values from 10 to 30 give the range 9 to 31,
    // and a flat line at 10 gives 9.5 to 10.5 instead of a range of no height.
    const double margin = std::max((high->y() - low->y()) * 0.05, 0.5);
    return {low->y() - margin, high->y() + margin};
}

} // namespace

TrendWindow::TrendWindow(QWidget* parent)
    : QWidget(parent), span_(new QComboBox(this)), lastReplyLabel_(new QLabel(this)),
      status_(new QLabel(this)), chart_(new QChart), chartView_(new QChartView(chart_, this)),
      display_(new QLineSeries), adToto_(new QLineSeries), timeAxis_(new QDateTimeAxis),
      displayAxis_(new QValueAxis), adTotoAxis_(new QValueAxis) {
    setWindowTitle(QStringLiteral("TIRNO trend"));
    // The panel's window decides when the program ends; this one only closes itself.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(900, 500);

    span_->setObjectName(QStringLiteral("trendSpan"));
    for (const int minutes : {1, 10, 60}) {
        span_->addItem(QStringLiteral("%1 min").arg(minutes), minutes);
    }
    lastReplyLabel_->setObjectName(QStringLiteral("trendLastReply"));
    lastReplyLabel_->setText(QStringLiteral("no reply yet"));
    status_->setObjectName(QStringLiteral("trendStatus"));
    chartView_->setObjectName(QStringLiteral("trendChart"));

    display_->setObjectName(QStringLiteral("displaySeries"));
    display_->setName(QStringLiteral("显示值"));
    adToto_->setObjectName(QStringLiteral("adTotoSeries"));
    adToto_->setName(QStringLiteral("AD_TOTO"));
    timeAxis_->setFormat(QStringLiteral("hh:mm:ss"));
    displayAxis_->setTitleText(QStringLiteral("显示值"));
    adTotoAxis_->setTitleText(QStringLiteral("AD_TOTO"));
    adTotoAxis_->setLabelFormat(QStringLiteral("%.0f"));
    chart_->addSeries(display_);
    chart_->addSeries(adToto_);
    chart_->addAxis(timeAxis_, Qt::AlignBottom);
    chart_->addAxis(displayAxis_, Qt::AlignLeft);
    chart_->addAxis(adTotoAxis_, Qt::AlignRight);
    display_->attachAxis(timeAxis_);
    display_->attachAxis(displayAxis_);
    adToto_->attachAxis(timeAxis_);
    adToto_->attachAxis(adTotoAxis_);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Span:"), this));
    top->addWidget(span_);
    top->addWidget(lastReplyLabel_);
    top->addStretch();
    top->addWidget(status_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(chartView_);

    connect(span_, &QComboBox::currentIndexChanged, this, &TrendWindow::replot);
    replotTimer_.setInterval(ReplotIntervalMs);
    connect(&replotTimer_, &QTimer::timeout, this, [this] {
        if (dirty_) {
            replot();
        }
    });
}

qint64 TrendWindow::spanMs() const {
    return span_->currentData().toLongLong() * MinuteMs;
}

void TrendWindow::observe(const TrafficEvent& event) {
    switch (event.kind) {
    case TrafficKind::PortLost:
        paused_ = true;
        status_->setText(QStringLiteral("paused: port lost"));
        break;
    case TrafficKind::Opened:
        paused_ = false;
        status_->clear();
        break;
    case TrafficKind::Received:
        if (event.verdict.reading && !paused_) {
            const ReadingView& reading = *event.verdict.reading;
            lastReply_ = event.time;
            dirty_ = true;
            history_.add({event.time.toMSecsSinceEpoch(),
                          static_cast<double>(reading.DisplayValue) / 10.0,
                          static_cast<double>(reading.AD_TOTO)});
        }
        break;
    default:
        break;
    }
}

void TrendWindow::replot() {
    dirty_ = false;
    const std::vector<TrendPoint> shown = history_.within(spanMs());
    if (shown.empty()) {
        display_->clear();
        adToto_->clear();
        return;
    }
    std::vector<QPointF> displayPoints;
    std::vector<QPointF> adTotoPoints;
    displayPoints.reserve(shown.size());
    adTotoPoints.reserve(shown.size());
    for (const TrendPoint& point : shown) {
        const auto time = static_cast<double>(point.msecsSinceEpoch);
        displayPoints.emplace_back(time, point.displayValue);
        adTotoPoints.emplace_back(time, point.adToto);
    }
    displayPoints = envelopeOf(displayPoints, MaxPlottedPoints);
    adTotoPoints = envelopeOf(adTotoPoints, MaxPlottedPoints);
    display_->replace(QList<QPointF>(displayPoints.begin(), displayPoints.end()));
    adToto_->replace(QList<QPointF>(adTotoPoints.begin(), adTotoPoints.end()));

    const QDateTime newest = QDateTime::fromMSecsSinceEpoch(shown.back().msecsSinceEpoch);
    timeAxis_->setRange(newest.addMSecs(-spanMs()), newest);
    const auto [displayLow, displayHigh] = rangeOf(displayPoints);
    displayAxis_->setRange(displayLow, displayHigh);
    const auto [adTotoLow, adTotoHigh] = rangeOf(adTotoPoints);
    adTotoAxis_->setRange(adTotoLow, adTotoHigh);
    lastReplyLabel_->setText(
        QStringLiteral("last reply %1")
            .arg(lastReply_.toLocalTime().toString(QStringLiteral("hh:mm:ss.zzz"))));
}

void TrendWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Draws whatever dirty_ says: the chart was not updated while hidden, and the first tick is a
    // whole interval away.
    replot();
    replotTimer_.start();
}

void TrendWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // dirty_ may stay set from here on; the replot on the next show clears it.
    replotTimer_.stop();
}

} // namespace tirno
