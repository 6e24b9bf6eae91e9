// The statistics of a line of readings and the settled indication over series built here:
// a steady load with a little noise, a load that moves, a load that jumps.

#include "tools/trend/reading_statistics.h"
#include "tools/trend/settled_watch.h"

#include <QtTest>
#include <cmath>
#include <functional>
#include <vector>

namespace tirno::testing {
namespace {

constexpr qint64 StepMs = 100; // the instrument converts ten times a second

// The readings of `load` (a value per time in ms) every 100 ms from `fromMs` up to `toMs`.
void feed(SettledWatch& watch, const std::function<double(qint64)>& load, qint64 fromMs,
          qint64 toMs) {
    for (qint64 ms = fromMs; ms <= toMs; ms += StepMs) {
        watch.add(ms, load(ms));
    }
}

// 1234.5 with 0.05 of noise either way, the sign changing from reading to reading.
double steady(qint64 ms) {
    return 1234.5 + ((ms / StepMs) % 2 == 0 ? 0.05 : -0.05);
}

// 0.3 a second: over 10 s a deviation of 3 / sqrt(12), about 0.87.
double moving(qint64 ms) {
    return 1234.5 + 0.3 * static_cast<double>(ms) / 1000.0;
}

} // namespace

class SettledWatchTest : public QObject {
    Q_OBJECT
private slots:
    void statisticsOfALine_data() {
        QTest::addColumn<std::vector<double>>("values");
        QTest::addColumn<qulonglong>("count");
        QTest::addColumn<double>("mean");
        QTest::addColumn<double>("deviation");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::newRow("none") << std::vector<double>{} << 0ULL << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("one reading deviates by nothing")
            << std::vector<double>{1234.5} << 1ULL << 1234.5 << 0.0 << 1234.5 << 1234.5;
        QTest::newRow("a steady display") << std::vector<double>{1234.4, 1234.6, 1234.4, 1234.6}
                                          << 4ULL << 1234.5 << 0.1 << 1234.4 << 1234.6;
        QTest::newRow("AD_TOTO in the millions keeps its spread")
            << std::vector<double>{8000000, 8000002, 8000004} << 3ULL << 8000002.0
            << std::sqrt(8.0 / 3.0) << 8000000.0 << 8000004.0;
        QTest::newRow("negative values")
            << std::vector<double>{-2, 0, 2} << 3ULL << 0.0 << std::sqrt(8.0 / 3.0) << -2.0 << 2.0;
    }
    void statisticsOfALine() {
        QFETCH(std::vector<double>, values);
        QFETCH(qulonglong, count);
        QFETCH(double, mean);
        QFETCH(double, deviation);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        const ReadingStatistics statistics = statisticsOf(values);
        QCOMPARE(statistics.count, count);
        QCOMPARE(statistics.mean, mean);
        QCOMPARE(statistics.standardDeviation, deviation);
        QCOMPARE(statistics.minimum, minimum);
        QCOMPARE(statistics.maximum, maximum);
    }

    // Judged once the readings reach back a whole span (10 s), then held below for 5 s.
    void aSteadyLoadSettlesOnceItHasStayedSteadyForTheHoldTime() {
        SettledWatch watch({10'000, 0.5, 5'000});
        feed(watch, steady, 0, 9'900);
        QVERIFY(!watch.standardDeviation());
        QVERIFY(!watch.belowSince());
        feed(watch, steady, 10'000, 14'900);
        // 101 readings, 51 of one sign: a hair under 0.05.
        QVERIFY(std::abs(watch.standardDeviation().value_or(-1) - 0.05) < 1e-4);
        QCOMPARE(watch.belowSince(), std::optional<qint64>(10'000));
        QVERIFY(!watch.settled());
        feed(watch, steady, 15'000, 15'000);
        QVERIFY(watch.settled());
    }

    void aMovingLoadNeverSettles() {
        SettledWatch watch({10'000, 0.5, 5'000});
        for (qint64 ms = 0; ms <= 120'000; ms += StepMs) {
            watch.add(ms, moving(ms));
            QVERIFY2(!watch.settled(), qPrintable(QString::number(ms)));
        }
        QVERIFY(std::abs(*watch.standardDeviation() - 3.0 / std::sqrt(12.0)) < 0.01);
    }

    void aLoadThatStopsMovingSettlesAfterTheSpanAndTheHold() {
        SettledWatch watch({10'000, 0.5, 5'000});
        const auto stopsAt20s = [](qint64 ms) { return moving(std::min<qint64>(ms, 20'000)); };
        feed(watch, stopsAt20s, 0, 20'000);
        QVERIFY(!watch.belowSince());
        feed(watch, stopsAt20s, 20'100, 35'000);
        QVERIFY(watch.settled());
        QVERIFY(*watch.belowSince() > 20'000 && *watch.belowSince() <= 30'000);
    }

    void aJumpUnsettlesAtOnce() {
        SettledWatch watch({10'000, 0.5, 5'000});
        feed(watch, steady, 0, 20'000);
        QVERIFY(watch.settled());
        watch.add(20'100, 0.0); // tared
        QVERIFY(!watch.settled());
        QVERIFY(!watch.belowSince());
    }

    void aThresholdAboveTheMovementCountsItSettled() {
        SettledWatch watch({10'000, 1.0, 5'000});
        feed(watch, moving, 0, 15'000);
        QVERIFY(watch.settled());
    }

    void aClockSetBackStartsAnew() {
        SettledWatch watch({10'000, 0.5, 5'000});
        feed(watch, steady, 50'000, 70'000);
        QVERIFY(watch.settled());
        watch.add(1'000, 1234.5);
        QVERIFY(!watch.settled());
        QVERIFY(!watch.standardDeviation());
    }

    // An hour of readings near the top of AD_TOTO's range with a spread of two counts, a step
    // of 50,000 counts every ten minutes: the watch's running deviation stays that of its
    // span's readings taken afresh.
    void theRunningDeviationStaysTheSpansOwn() {
        SettledWatch watch({10'000, 10.0, 0});
        std::vector<std::pair<qint64, double>> readings;
        for (qint64 ms = 0; ms <= 3'600'000; ms += StepMs) {
            const double value = 4'000'000'000.0 + 50'000.0 * static_cast<double>(ms / 600'000) +
                                 static_cast<double>((ms / StepMs * 7919) % 5) - 2.0;
            watch.add(ms, value);
            readings.emplace_back(ms, value);
        }
        std::vector<double> span;
        for (const auto& [ms, value] : readings) {
            if (ms >= 3'600'000 - 10'000) {
                span.push_back(value);
            }
        }
        const double expected = statisticsOf(span).standardDeviation;
        QVERIFY2(
            std::abs(*watch.standardDeviation() - expected) < 1e-6 * expected,
            qPrintable(QStringLiteral("%1 vs %2").arg(*watch.standardDeviation()).arg(expected)));
    }

    void restartingForgetsAndTakesTheNewCriterion() {
        SettledWatch watch({10'000, 0.5, 5'000});
        feed(watch, steady, 0, 20'000);
        QVERIFY(watch.settled());
        watch.restart({2'000, 0.01, 1'000});
        QCOMPARE(watch.criterion().threshold, 0.01);
        QVERIFY(!watch.settled());
        feed(watch, steady, 20'100, 30'000);
        QVERIFY(!watch.settled()); // 0.05 of noise is above 0.01
    }
};

} // namespace tirno::testing

QTEST_GUILESS_MAIN(tirno::testing::SettledWatchTest)
#include "settled_watch_test.moc"
