#include "trend_window.h"

#include "reading_statistics.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeAxis>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

namespace tirno {
namespace {

struct TrendWindowTexts {
    Q_DECLARE_TR_FUNCTIONS(tirno::TrendWindow)
};

constexpr qint64 MinuteMs = 60 * 1000;
constexpr qint64 SecondMs = 1000;
// As far back as the history reaches.
constexpr int LongestStatisticsSeconds = TrendHistory::LongestSpanMs / SecondMs;

// The axis range of `points`' values, widened when they are all one value.
std::pair<double, double> rangeOf(const std::vector<QPointF>& points) {
    const auto [low, high] =
        std::minmax_element(points.begin(), points.end(),
                            [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
    const double margin = std::max((high->y() - low->y()) * 0.05, 0.5);
    return {low->y() - margin, high->y() + margin};
}

// "显示值: mean 1234.52, sd 0.04, min 1234.4, max 1234.6 (100 points)", in the line's own
// precision: the display counts tenths, AD_TOTO whole counts.
QString statisticsText(const QString& line, const std::vector<double>& values, int decimals) {
    const ReadingStatistics s = statisticsOf(values);
    if (s.count == 0) {
        return TrendWindowTexts::tr("%1: no reply in the span").arg(line);
    }
    return TrendWindowTexts::tr("%1: mean %2, sd %3, min %4, max %5 (%6 points)")
        .arg(line, QString::number(s.mean, 'f', decimals + 1),
             QString::number(s.standardDeviation, 'f', decimals + 1),
             QString::number(s.minimum, 'f', decimals), QString::number(s.maximum, 'f', decimals))
        .arg(s.count);
}

} // namespace

TrendWindow::TrendWindow(QWidget* parent)
    : QWidget(parent), span_(new QComboBox(this)), lastReplyLabel_(new QLabel(this)),
      status_(new QLabel(this)), chart_(new QChart), chartView_(new QChartView(chart_, this)),
      display_(new QLineSeries), adToto_(new QLineSeries), timeAxis_(new QDateTimeAxis),
      displayAxis_(new QValueAxis), adTotoAxis_(new QValueAxis),
      statisticsSeconds_(new QSpinBox(this)), displayStatistics_(new QLabel(this)),
      adTotoStatistics_(new QLabel(this)), settledThreshold_(new QDoubleSpinBox(this)),
      settledSeconds_(new QSpinBox(this)), settledLabel_(new QLabel(this)) {
    setWindowTitle(TrendWindowTexts::tr("TIRNO trend"));
    // The panel's window decides when the program ends; this one only closes itself.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(900, 500);

    span_->setObjectName(QStringLiteral("trendSpan"));
    for (const int minutes : {1, 10, 60}) {
        span_->addItem(TrendWindowTexts::tr("%1 min").arg(minutes), minutes);
    }
    lastReplyLabel_->setObjectName(QStringLiteral("trendLastReply"));
    lastReplyLabel_->setText(TrendWindowTexts::tr("no reply yet"));
    status_->setObjectName(QStringLiteral("trendStatus"));
    chartView_->setObjectName(QStringLiteral("trendChart"));

    display_->setObjectName(QStringLiteral("displaySeries"));
    display_->setName(TrendWindowTexts::tr("显示值"));
    adToto_->setObjectName(QStringLiteral("adTotoSeries"));
    adToto_->setName(TrendWindowTexts::tr("AD_TOTO"));
    timeAxis_->setFormat(QStringLiteral("hh:mm:ss"));
    displayAxis_->setTitleText(TrendWindowTexts::tr("显示值"));
    adTotoAxis_->setTitleText(TrendWindowTexts::tr("AD_TOTO"));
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
    top->addWidget(new QLabel(TrendWindowTexts::tr("Span:"), this));
    top->addWidget(span_);
    top->addWidget(lastReplyLabel_);
    top->addStretch();
    top->addWidget(status_);
    auto* statistics = new QHBoxLayout;
    buildStatisticsRow(*statistics);
    auto* settled = new QHBoxLayout;
    buildSettledRow(*settled);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(chartView_);
    layout->addLayout(statistics);
    layout->addLayout(settled);
    restartSettledWatch();

    connect(span_, &QComboBox::currentIndexChanged, this, &TrendWindow::replot);
    replotTimer_.setInterval(ReplotIntervalMs);
    connect(&replotTimer_, &QTimer::timeout, this, [this] {
        if (dirty_) {
            replot();
        }
    });
}

void TrendWindow::buildStatisticsRow(QHBoxLayout& row) {
    statisticsSeconds_->setObjectName(QStringLiteral("trendStatisticsSeconds"));
    statisticsSeconds_->setRange(1, LongestStatisticsSeconds);
    statisticsSeconds_->setSuffix(QStringLiteral(" s"));
    statisticsSeconds_->setValue(DefaultStatisticsSeconds);
    displayStatistics_->setObjectName(QStringLiteral("trendDisplayStatistics"));
    adTotoStatistics_->setObjectName(QStringLiteral("trendAdTotoStatistics"));
    row.addWidget(new QLabel(TrendWindowTexts::tr("Over the last"), this));
    row.addWidget(statisticsSeconds_);
    auto* lines = new QVBoxLayout;
    lines->addWidget(displayStatistics_);
    lines->addWidget(adTotoStatistics_);
    row.addLayout(lines);
    row.addStretch();
    connect(statisticsSeconds_, &QSpinBox::valueChanged, this, [this] {
        restartSettledWatch();
        showStatistics();
    });
}

void TrendWindow::buildSettledRow(QHBoxLayout& row) {
    settledThreshold_->setObjectName(QStringLiteral("trendSettledThreshold"));
    settledThreshold_->setDecimals(2);
    settledThreshold_->setRange(0.01, 1'000'000.0);
    settledThreshold_->setValue(DefaultSettledThreshold);
    settledSeconds_->setObjectName(QStringLiteral("trendSettledSeconds"));
    settledSeconds_->setRange(0, LongestStatisticsSeconds);
    settledSeconds_->setSuffix(QStringLiteral(" s"));
    settledSeconds_->setValue(DefaultSettledSeconds);
    settledLabel_->setObjectName(QStringLiteral("trendSettled"));
    row.addWidget(
        new QLabel(TrendWindowTexts::tr("Settled when the sd of 显示值 stays below"), this));
    row.addWidget(settledThreshold_);
    row.addWidget(new QLabel(TrendWindowTexts::tr("for"), this));
    row.addWidget(settledSeconds_);
    row.addWidget(settledLabel_);
    row.addStretch();
    connect(settledThreshold_, &QDoubleSpinBox::valueChanged, this,
            &TrendWindow::restartSettledWatch);
    connect(settledSeconds_, &QSpinBox::valueChanged, this, &TrendWindow::restartSettledWatch);
}

void TrendWindow::restartSettledWatch() {
    const SettledCriterion criterion{statisticsSeconds_->value() * SecondMs,
                                     settledThreshold_->value(),
                                     settledSeconds_->value() * SecondMs};
    settled_.restart(criterion);
    if (!paused_) {
        for (const TrendPoint& point : history_.within(criterion.spanMs + criterion.holdMs)) {
            settled_.add(point.msecsSinceEpoch, point.displayValue);
        }
    }
    showSettled();
}

void TrendWindow::showSettled() {
    QString text;
    if (paused_) {
        text = TrendWindowTexts::tr("paused");
    } else if (!settled_.standardDeviation()) {
        text = TrendWindowTexts::tr("not judged yet: too few readings");
    } else if (settled_.settled()) {
        text = TrendWindowTexts::tr("settled");
    } else if (settled_.belowSince()) {
        text = TrendWindowTexts::tr("settling");
    } else {
        text = TrendWindowTexts::tr("not settled");
    }
    if (text != settledLabel_->text()) {
        settledLabel_->setText(text);
        settledLabel_->setStyleSheet(settled_.settled() && !paused_
                                         ? QStringLiteral("color: #007000; font-weight: bold")
                                         : QString());
    }
}

void TrendWindow::showStatistics() {
    std::vector<double> display;
    std::vector<double> adToto;
    for (const TrendPoint& point : history_.within(statisticsSeconds_->value() * SecondMs)) {
        display.push_back(point.displayValue);
        adToto.push_back(point.adToto);
    }
    displayStatistics_->setText(statisticsText(TrendWindowTexts::tr("显示值"), display, 1));
    adTotoStatistics_->setText(statisticsText(TrendWindowTexts::tr("AD_TOTO"), adToto, 0));
}

qint64 TrendWindow::spanMs() const {
    return span_->currentData().toLongLong() * MinuteMs;
}

void TrendWindow::observe(const TrafficEvent& event) {
    switch (event.kind) {
    case TrafficKind::PortLost:
        paused_ = true;
        status_->setText(TrendWindowTexts::tr("paused: port lost"));
        settled_.restart();
        showSettled();
        break;
    case TrafficKind::Opened:
        paused_ = false;
        status_->clear();
        showSettled();
        break;
    case TrafficKind::Received:
        if (event.verdict.reading && !paused_) {
            const ReadingView& reading = *event.verdict.reading;
            lastReply_ = event.time;
            dirty_ = true;
            const TrendPoint point{event.time.toMSecsSinceEpoch(),
                                   static_cast<double>(reading.DisplayValue) / 10.0,
                                   static_cast<double>(reading.AD_TOTO)};
            if (history_.add(point)) {
                settled_.add(point.msecsSinceEpoch, point.displayValue);
                showSettled();
            }
        }
        break;
    default:
        break;
    }
}

void TrendWindow::replot() {
    dirty_ = false;
    showStatistics();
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
        TrendWindowTexts::tr("last reply %1")
            .arg(lastReply_.toLocalTime().toString(QStringLiteral("hh:mm:ss.zzz"))));
}

void TrendWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    replot();
    replotTimer_.start();
}

void TrendWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    replotTimer_.stop();
}

} // namespace tirno
