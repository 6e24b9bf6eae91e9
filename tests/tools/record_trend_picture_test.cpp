// The trend picture of the record's report: where the labels of the command marks stand.
// The record is the JSON the report is drawn from, written here as a session of ten
// minutes with one reply a second.

#include "tools/record/record_trend_picture.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTimeZone>
#include <QtTest>

namespace tirno::testing {
namespace {

// As the report draws it: twice the size it is shown at.
const QSize PictureSize(1320, 540);
const QDateTime Start(QDate(2026, 12, 22), QTime(8, 30), QTimeZone(3600));

QString timeAt(double seconds) {
    return Start.addMSecs(static_cast<qint64>(seconds * 1000)).toString(Qt::ISODateWithMs);
}

struct Command {
    double at; // seconds into the session
    const char* button;
};

QJsonObject sessionWith(const std::vector<Command>& commands) {
    QJsonArray trend;
    for (int second = 0; second < 600; ++second) {
        const double display = 1234.5 + (second % 7) * 0.1;
        trend.append(QJsonObject{{QStringLiteral("time"), timeAt(second)},
                                 {QStringLiteral("显示值"), QJsonArray{display, display + 0.2}},
                                 {QStringLiteral("AD_TOTO"), QJsonArray{9000000, 9000100}}});
    }
    QJsonArray marks;
    for (const Command& command : commands) {
        marks.append(QJsonObject{{QStringLiteral("time"), timeAt(command.at)},
                                 {QStringLiteral("button"), QString::fromLatin1(command.button)}});
    }
    return {{QStringLiteral("trend"), trend}, {QStringLiteral("commands"), marks}};
}

} // namespace

class RecordTrendPictureTest : public QObject {
    Q_OBJECT
private slots:
    void noLabelLiesOnAnother_data() {
        QTest::addColumn<std::vector<Command>>("commands");
        QTest::addColumn<int>("labelled");
        // A calibration as technicians do it: gathers, saves and a SAVE_ALL within seconds.
        QTest::newRow("twelve commands within three seconds")
            << std::vector<Command>{{300, "gather"},
                                    {300.2, "correction SAVE"},
                                    {300.5, "SAVE_ALL"},
                                    {300.8, "gather"},
                                    {301, "correction SAVE"},
                                    {301.3, "SAVE_ALL"},
                                    {301.6, "settings SAVE"},
                                    {302, "CLEAR"},
                                    {302.2, "RESET"},
                                    {302.5, "gather"},
                                    {302.8, "correction SAVE"},
                                    {303, "SAVE_ALL"}}
            << -1;
        QTest::newRow("one a minute: each labelled")
            << std::vector<Command>{{30, "correction SAVE"},  {90, "correction SAVE"},
                                    {150, "correction SAVE"}, {210, "correction SAVE"},
                                    {270, "correction SAVE"}, {330, "correction SAVE"},
                                    {390, "correction SAVE"}, {450, "correction SAVE"},
                                    {510, "correction SAVE"}, {570, "correction SAVE"}}
            << 10;
        QTest::newRow("a pair a second apart, and one at the very end")
            << std::vector<Command>{{100, "settings SAVE"}, {101, "SAVE_ALL"}, {599, "SAVE_ALL"}}
            << 3;
    }

    void noLabelLiesOnAnother() {
        QFETCH(std::vector<Command>, commands);
        QFETCH(int, labelled);
        const std::vector<TrendLabel> labels =
            recordTrendLabels(sessionWith(commands), PictureSize);
        if (labelled >= 0) {
            QCOMPARE(static_cast<int>(labels.size()), labelled);
        } else {
            // Some are left without a label, but not all: the first is labelled.
            QVERIFY(labels.size() > 1 && labels.size() < commands.size());
        }
        QCOMPARE(labels.front().text, QString::fromLatin1(commands.front().button));
        const QRectF picture(QPointF(0, 0), PictureSize);
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const QRectF& place = labels[i].place;
            QVERIFY2(picture.contains(place), qPrintable(labels[i].text));
            // Wide enough for its text in the picture's font.
            QVERIFY(place.width() > 3 * labels[i].text.size());
            for (std::size_t j = 0; j < i; ++j) {
                QVERIFY2(!place.intersects(labels[j].place),
                         qPrintable(QStringLiteral("%1 (%2) lies on %3 (%4)")
                                        .arg(labels[i].text)
                                        .arg(i)
                                        .arg(labels[j].text)
                                        .arg(j)));
            }
        }
    }

    // Spread out, the labels stand in one row, right of their marks, in the commands' order.
    void spreadOutTheyStandInOneRowInTheirOrder() {
        std::vector<Command> commands;
        for (int minute = 0; minute < 10; ++minute) {
            commands.push_back({minute * 60.0 + 10, "CLEAR"});
        }
        const std::vector<TrendLabel> labels =
            recordTrendLabels(sessionWith(commands), PictureSize);
        QCOMPARE(labels.size(), commands.size());
        for (std::size_t i = 1; i < labels.size(); ++i) {
            QCOMPARE(labels[i].place.top(), labels[0].place.top());
            QVERIFY(labels[i].place.left() > labels[i - 1].place.right());
        }
    }

    void aRecordWithoutRepliesHasNoLabels() {
        QJsonObject record = sessionWith({{10, "CLEAR"}});
        record[QStringLiteral("trend")] = QJsonArray();
        QVERIFY(recordTrendLabels(record, PictureSize).empty());
        QCOMPARE(recordTrendPicture(record, PictureSize).size(), PictureSize);
    }
};

} // namespace tirno::testing

QTEST_MAIN(tirno::testing::RecordTrendPictureTest)
#include "record_trend_picture_test.moc"
