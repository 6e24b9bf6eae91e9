// The trend's settled indication as a technician waits on it before "gather": the real
// window on the traffic of the real panel polling tirno-sim, whose load either holds still
// (--drift 0: only the converter's noise of 0.3 before its filter) or moves (--drift 500:
// 50.0 either way over a minute, some 5 a second at the start).

#include "simulated_panel.h"
#include "tools/trend/trend_window.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QRegularExpression>
#include <QSpinBox>
#include <QtTest>

namespace tirno::testing {
namespace {

QString labelOf(const TrendWindow& window, const char* name) {
    return window.findChild<QLabel*>(QString::fromLatin1(name))->text();
}

// The sd in the window's statistics line of 显示值.
double displayDeviationOf(const TrendWindow& window) {
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("sd (\\d+\\.\\d+)"))
                                              .match(labelOf(window, "trendDisplayStatistics"));
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

// Two seconds of statistics, settled below 0.5 held for one second: set in the window's own
// fields, as a technician does.
void setCriterion(TrendWindow& window) {
    window.findChild<QSpinBox*>(QStringLiteral("trendStatisticsSeconds"))->setValue(2);
    window.findChild<QDoubleSpinBox*>(QStringLiteral("trendSettledThreshold"))->setValue(0.5);
    window.findChild<QSpinBox*>(QStringLiteral("trendSettledSeconds"))->setValue(1);
}

} // namespace

class TrendSettlingTest : public QObject {
    Q_OBJECT
private slots:
    void aSteadyLoadIsShownSettled() {
        SimulatedPanel sim;
        QVERIFY(sim.raise({QStringLiteral("--drift"), QStringLiteral("0")}, QStringLiteral("100")));
        TrendWindow trend;
        sim.tap().addObserver(trend);
        setCriterion(trend);
        trend.show();
        sim.panel->begain();
        QTRY_COMPARE_WITH_TIMEOUT(labelOf(trend, "trendSettled"), QStringLiteral("settled"), 15000);
        trend.replot();
        QVERIFY2(displayDeviationOf(trend) >= 0 && displayDeviationOf(trend) < 0.5,
                 qPrintable(labelOf(trend, "trendDisplayStatistics")));
    }

    void aMovingLoadIsNeverShownSettled() {
        SimulatedPanel sim;
        QVERIFY(
            sim.raise({QStringLiteral("--drift"), QStringLiteral("500")}, QStringLiteral("100")));
        TrendWindow trend;
        sim.tap().addObserver(trend);
        setCriterion(trend);
        trend.show();
        sim.panel->begain();
        QVERIFY(sim.panel->waitForInCount(1));
        // Six seconds of replies: long enough to be judged and held four times over.
        for (int tenth = 0; tenth < 60; ++tenth) {
            QTest::qWait(100);
            QVERIFY2(labelOf(trend, "trendSettled") != QLatin1String("settled"),
                     qPrintable(labelOf(trend, "trendDisplayStatistics")));
        }
        QCOMPARE(labelOf(trend, "trendSettled"), QStringLiteral("not settled"));
        QVERIFY(sim.panel->window.counters().InCount >= 30);
        trend.replot();
        QVERIFY2(displayDeviationOf(trend) > 0.5,
                 qPrintable(labelOf(trend, "trendDisplayStatistics")));
    }
};

} // namespace tirno::testing

QTEST_MAIN(tirno::testing::TrendSettlingTest)
#include "trend_settling_test.moc"
