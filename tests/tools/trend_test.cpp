#include "fixtures/libmodbus_replies.h"
#include "tools/trend/trend_window.h"
#include "traffic_events.h"

#include <QChartView>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineSeries>
#include <QSpinBox>
#include <QtTest>

namespace tirno::testing {
namespace {

constexpr qint64 MinuteMs = 60 * 1000;

QChart* chartOf(TrendWindow& window) {
    return window.findChild<QChartView*>(QStringLiteral("trendChart"))->chart();
}

QLineSeries* seriesOf(TrendWindow& window, const char* name) {
    for (QAbstractSeries* series : chartOf(window)->series()) {
        if (series->objectName() == QLatin1String(name)) {
            return qobject_cast<QLineSeries*>(series);
        }
    }
    return nullptr;
}

QString labelOf(TrendWindow& window, const char* name) {
    return window.findChild<QLabel*>(QString::fromLatin1(name))->text();
}

QList<QPointF> pointsOf(TrendWindow& window, const char* series) {
    return seriesOf(window, series)->points();
}

double at(qint64 msecsAfter) {
    return static_cast<double>(moment(msecsAfter).toMSecsSinceEpoch());
}

template <typename Box> void setBox(TrendWindow& window, const char* name, double value) {
    window.findChild<Box*>(QString::fromLatin1(name))->setValue(value);
}

// The criterion as a technician sets it: the seconds of the statistics, the threshold for the
// standard deviation of 显示值 and the seconds it must stay below it.
void setCriterion(TrendWindow& window, int seconds, double threshold, int holdSeconds) {
    setBox<QSpinBox>(window, "trendStatisticsSeconds", seconds);
    setBox<QDoubleSpinBox>(window, "trendSettledThreshold", threshold);
    setBox<QSpinBox>(window, "trendSettledSeconds", holdSeconds);
}

// Libmodbus's reply A (显示值 1234.5) every 100 ms from `fromMs` up to `toMs`.
void feedSteady(TrendWindow& window, qint64 fromMs, qint64 toMs) {
    for (qint64 ms = fromMs; ms <= toMs; ms += 100) {
        window.observe(receivedOf(fixtures::ReplyA, moment(ms)));
    }
}

} // namespace

class TrendTests : public QObject {
    Q_OBJECT
private slots:
    void plotsAcceptedRepliesOnly() {
        TrendWindow window;
        window.observe(receivedOf(fixtures::ReplyA));
        window.observe(receivedOf(withBadCrc(fixtures::ReplyZero), moment(1000)));
        window.observe(receivedOf(TareWrite, moment(2000)));
        window.observe(eventOf(TrafficKind::Sent, PollRequest, {}, moment(2500)));
        window.observe(receivedOf(fixtures::ReplyB, moment(3000)));
        window.replot();

        QCOMPARE(pointsOf(window, "displaySeries"),
                 (QList<QPointF>{{at(0), 1234.5}, {at(3000), -427819007.9}}));
        QCOMPARE(pointsOf(window, "adTotoSeries"),
                 (QList<QPointF>{{at(0), 4294967295.0}, {at(3000), 0.0}}));
        QCOMPARE(labelOf(window, "trendLastReply"), QStringLiteral("last reply 08:30:18.123"));
    }

    void theSpanComboChoosesHowFarBackThePlotReaches_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("points");
        QTest::addColumn<qint64>("spanMs");
        QTest::newRow("1 min") << 0 << 2 << 1 * MinuteMs;
        QTest::newRow("10 min") << 1 << 3 << 10 * MinuteMs;
        QTest::newRow("60 min") << 2 << 5 << 60 * MinuteMs;
    }
    void theSpanComboChoosesHowFarBackThePlotReaches() {
        QFETCH(int, index);
        QFETCH(int, points);
        QFETCH(qint64, spanMs);
        TrendWindow window;
        for (const qint64 minuteTenths : {0, 50, 550, 595, 600}) {
            window.observe(receivedOf(fixtures::ReplyA, moment(minuteTenths * MinuteMs / 10)));
        }
        auto* span = window.findChild<QComboBox*>(QStringLiteral("trendSpan"));
        // Each row from another index than the window starts with, so the change replots.
        span->setCurrentIndex((index + 1) % span->count());
        span->setCurrentIndex(index);
        QCOMPARE(window.spanMs(), spanMs);
        QCOMPARE(pointsOf(window, "displaySeries").size(), points);
        QCOMPARE(pointsOf(window, "adTotoSeries").size(), points);
        auto* timeAxis =
            qobject_cast<QDateTimeAxis*>(chartOf(window)->axes(Qt::Horizontal).first());
        QCOMPARE(timeAxis->max(), moment(60 * MinuteMs));
        QCOMPARE(timeAxis->min(), moment(60 * MinuteMs - spanMs));
    }

    void pointsOlderThanTheLongestSpanAreDropped() {
        TrendWindow window;
        window.observe(receivedOf(fixtures::ReplyA));
        window.observe(receivedOf(fixtures::ReplyB, moment(30 * MinuteMs)));
        window.observe(receivedOf(fixtures::ReplyZero, moment(61 * MinuteMs)));
        QCOMPARE(window.history().points().size(), std::size_t{2});
        QCOMPARE(window.history().points().front().msecsSinceEpoch,
                 moment(30 * MinuteMs).toMSecsSinceEpoch());
    }

    // A poll every millisecond for a second: the instrument converts ten times a second.
    void fastPollsKeepOnePointPer100Ms() {
        TrendWindow window;
        for (int ms = 0; ms < 1000; ++ms) {
            window.observe(receivedOf(fixtures::ReplyA, moment(ms)));
        }
        QCOMPARE(window.history().points().size(), std::size_t{10});
        QCOMPARE(window.history().points()[1].msecsSinceEpoch, moment(100).toMSecsSinceEpoch());
    }

    void aLongFlatLineKeepsItsSpikeWhenThinned() {
        std::vector<QPointF> line;
        for (int i = 0; i < 36000; ++i) {
            line.emplace_back(i, i == 17777 ? 99.0 : (i == 20001 ? -5.0 : 1.0));
        }
        const std::vector<QPointF> thinned = envelopeOf(line, TrendWindow::MaxPlottedPoints);
        QVERIFY(thinned.size() <= TrendWindow::MaxPlottedPoints);
        QVERIFY(std::find(thinned.begin(), thinned.end(), QPointF(17777, 99.0)) != thinned.end());
        QVERIFY(std::find(thinned.begin(), thinned.end(), QPointF(20001, -5.0)) != thinned.end());
        QVERIFY(std::is_sorted(thinned.begin(), thinned.end(),
                               [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); }));
    }

    void pausesWhileThePortIsLost() {
        TrendWindow window;
        window.observe(receivedOf(fixtures::ReplyA));
        QCOMPARE(labelOf(window, "trendStatus"), QString());
        window.observe(eventOf(TrafficKind::PortLost, {}, "/dev/ttyUSB0: gone", moment(500)));
        QCOMPARE(labelOf(window, "trendStatus"), QStringLiteral("paused: port lost"));
        window.observe(receivedOf(fixtures::ReplyB, moment(1000)));
        window.replot();
        QCOMPARE(pointsOf(window, "displaySeries").size(), 1);

        window.observe(eventOf(TrafficKind::Opened, {}, "/dev/ttyUSB0 9600,N,8,1", moment(5000)));
        QCOMPARE(labelOf(window, "trendStatus"), QString());
        window.observe(receivedOf(fixtures::ReplyB, moment(6000)));
        window.replot();
        QCOMPARE(pointsOf(window, "displaySeries"),
                 (QList<QPointF>{{at(0), 1234.5}, {at(6000), -427819007.9}}));
    }

    // Seven replies like libmodbus's reply A, then three of reply zero, a second apart.
    void theStatisticsCoverTheSecondsChosen() {
        TrendWindow window;
        for (int second = 0; second < 10; ++second) {
            window.observe(receivedOf(second < 7 ? fixtures::ReplyA : fixtures::ReplyZero,
                                      moment(second * 1000)));
        }
        window.replot();
        QCOMPARE(labelOf(window, "trendDisplayStatistics"),
                 QStringLiteral("显示值: mean 864.15, sd 565.72, min 0.0, max 1234.5 (10 points)"));
        QCOMPARE(labelOf(window, "trendAdTotoStatistics"),
                 QStringLiteral("AD_TOTO: mean 3006477106.5, sd 1968201273.7, min 0, "
                                "max 4294967295 (10 points)"));
        setBox<QSpinBox>(window, "trendStatisticsSeconds", 2);
        QCOMPARE(labelOf(window, "trendDisplayStatistics"),
                 QStringLiteral("显示值: mean 0.00, sd 0.00, min 0.0, max 0.0 (3 points)"));
        QCOMPARE(labelOf(window, "trendAdTotoStatistics"),
                 QStringLiteral("AD_TOTO: mean 0.0, sd 0.0, min 0, max 0 (3 points)"));
    }

    void theStatisticsBeforeAnyReplySayThereIsNone() {
        TrendWindow window;
        window.replot();
        QCOMPARE(labelOf(window, "trendDisplayStatistics"),
                 QStringLiteral("显示值: no reply in the span"));
    }

    void theDefaultsAreTenSecondsAndHalfAUnitHeldForFive() {
        TrendWindow window;
        QCOMPARE(window.settledWatch().criterion().spanMs, 10'000);
        QCOMPARE(window.settledWatch().criterion().threshold, 0.5);
        QCOMPARE(window.settledWatch().criterion().holdMs, 5'000);
        QCOMPARE(labelOf(window, "trendSettled"),
                 QStringLiteral("not judged yet: too few readings"));
    }

    void aSteadyLoadIsSettledOnceTheHoldTimeHasPassed() {
        TrendWindow window;
        setCriterion(window, 2, 0.5, 1);
        feedSteady(window, 0, 1900);
        QCOMPARE(labelOf(window, "trendSettled"),
                 QStringLiteral("not judged yet: too few readings"));
        feedSteady(window, 2000, 2900);
        QCOMPARE(labelOf(window, "trendSettled"), QStringLiteral("settling"));
        feedSteady(window, 3000, 3000);
        QCOMPARE(labelOf(window, "trendSettled"), QStringLiteral("settled"));
        // Tared: the display jumps to 0.0.
        window.observe(receivedOf(fixtures::ReplyZero, moment(3100)));
        QCOMPARE(labelOf(window, "trendSettled"), QStringLiteral("not settled"));
    }

    // A new criterion is judged over the readings already plotted, at once.
    void aNewCriterionIsAppliedToTheReadingsAlreadyThere() {
        TrendWindow window;
        setCriterion(window, 2, 0.5, 1);
        feedSteady(window, 0, 5000);
        QCOMPARE(labelOf(window, "trendSettled"), QStringLiteral("settled"));
        setBox<QSpinBox>(window, "trendSettledSeconds", 2);
        QCOMPARE(labelOf(window, "trendSettled"), QStringLiteral("settled"));
        setBox<QSpinBox>(window, "trendSettledSeconds", 4);
        QCOMPARE(labelOf(window, "trendSettled"), QStringLiteral("settling"));
        setBox<QSpinBox>(window, "trendSettledSeconds", 1);
        setBox<QSpinBox>(window, "trendStatisticsSeconds", 6);
        QCOMPARE(labelOf(window, "trendSettled"),
                 QStringLiteral("not judged yet: too few readings"));
    }

    void aLostPortPausesTheIndication() {
        TrendWindow window;
        setCriterion(window, 2, 0.5, 1);
        feedSteady(window, 0, 5000);
        window.observe(eventOf(TrafficKind::PortLost, {}, "/dev/ttyUSB0: gone", moment(5050)));
        QCOMPARE(labelOf(window, "trendSettled"), QStringLiteral("paused"));
        window.observe(eventOf(TrafficKind::Opened, {}, "/dev/ttyUSB0 9600,N,8,1", moment(9000)));
        feedSteady(window, 9100, 9500);
        QCOMPARE(labelOf(window, "trendSettled"),
                 QStringLiteral("not judged yet: too few readings"));
    }

    void shownItReplotsByItself() {
        TrendWindow window;
        window.show();
        window.observe(receivedOf(fixtures::ReplyA));
        QCOMPARE(pointsOf(window, "displaySeries").size(), 0);
        QTRY_COMPARE(pointsOf(window, "displaySeries").size(), 1);
    }
};

} // namespace tirno::testing

QTEST_MAIN(tirno::testing::TrendTests)
#include "trend_test.moc"
