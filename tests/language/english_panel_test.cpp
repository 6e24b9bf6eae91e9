// The real window with --language en's translation installed: a message box, a tool window
// opened from the panel and the flag boxes' tooltips in English. Each test builds its panel
// after choosing the language, as tirno does, and returns to the maker's texts after.

#include "language/language.h"
#include "link/traffic/traffic_tap.h"
#include "tools/record/record_report_html.h"
#include "tools/tool_windows.h"
#include "window/panel_fixture.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QMessageBox>
#include <QtTest>

namespace tirno::testing {
namespace {

class InLanguage {
public:
    explicit InLanguage(Language language) { QVERIFY(language_.use(language)); }
    ~InLanguage() { language_.use(Language::Chinese); }

private:
    PanelLanguage language_;
};

QMessageBox* boxUp() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

} // namespace

class EnglishPanelTest : public QObject {
    Q_OBJECT

private slots:
    void aBoxOfThePanelSpeaksEnglish() {
        const InLanguage english(Language::English);
        PanelFixture f;
        f.window.show();
        f.openPort();
        f.click(f.c.Command2); // "Begain" on the open port
        QCOMPARE(ShownMessageBoxes::textsUp(), QStringList({"The port is already open"}));
        QMessageBox* box = boxUp();
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("TIRNO"));
        // The box holds the panel up no more in English than in Chinese: polling goes on.
        QVERIFY(f.window.pollTimer().isActive());
        QCOMPARE(ShownMessageBoxes::closeAll(), 1);
    }

    void aWriteToAClosedPortIsRefusedInEnglish() {
        const InLanguage english(Language::English);
        PanelFixture f;
        f.click(f.c.Command8); // "CLEAR"
        QCOMPARE(f.messages.messages, QStringList({"The port is not open"}));
        QVERIFY(f.comm.outputs().isEmpty());
    }

    void theTrendOpensFromThePanelInEnglish() {
        const InLanguage english(Language::English);
        FakeCommFacility comm;
        TrafficTap tap{comm};
        ToolWindows tools{tap};
        ShownMessageBoxes messages;
        FixedClock clock;
        PortDirectory ports;
        PanelWindow window{tap, messages, clock, ports};
        tools.addShortcutsTo(window);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_T, Qt::ControlModifier);

        QWidget* trend = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget != &window && widget->isVisible()) {
                trend = widget;
            }
        }
        QVERIFY(trend);
        QCOMPARE(trend->windowTitle(), QStringLiteral("TIRNO trend"));
        const auto* statistics =
            trend->findChild<QLabel*>(QStringLiteral("trendDisplayStatistics"));
        QVERIFY(statistics);
        QCOMPARE(statistics->text(), QStringLiteral("Display: no reply in the span"));
        QCOMPARE(trend->findChild<QLabel*>(QStringLiteral("trendLastReply"))->text(),
                 QStringLiteral("no reply yet"));
    }

    // The report follows the language; the record it is made from keys its values by the
    // Chinese captions in either, as the readings log's header does.
    void theReportFollowsTheLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("notShown");
        QTest::newRow("Chinese") << int(Language::Chinese)
                                 << QStringList{"<td >显示值</td>", "<td >线性校正</td>"}
                                 << QStringList{"Display", "Linear correction"};
        QTest::newRow("English") << int(Language::English)
                                 << QStringList{"<td >Display</td>", "<td >Linear correction</td>",
                                                "<td >AD_TOTO</td>", "As found"}
                                 << QStringList{"显示值", "线性校正"};
    }

    void theReportFollowsTheLanguage() {
        QFETCH(int, language);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, notShown);
        const InLanguage chosen(static_cast<Language>(language));
        const QJsonObject values{{"显示值", 1234.5}, {"线性校正", 0.2}, {"AD_TOTO", 9000000}};
        const QJsonObject reading{{"time", "2026-12-22T08:30:15.123+01:00"}, {"values", values}};
        const QJsonObject record{{"validReply", true},
                                 {"asFound", reading},
                                 {"asLeft", reading},
                                 {"commands", QJsonArray()},
                                 {"changed", QJsonArray()}};
        const QString html = recordReportHtml(record);
        for (const QString& text : shown) {
            QVERIFY2(html.contains(text), qPrintable(text));
        }
        for (const QString& text : notShown) {
            QVERIFY2(!html.contains(text), qPrintable(text));
        }
    }

    // The English flag names are shortenings; the tooltip gives the whole name and the bit.
    void theFlagBoxesTooltipsNameTheirBit_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("tooltip");
        const auto row = [](const char* tag, Language language, const char* box,
                            const char* caption, const char* tooltip) {
            QTest::newRow(tag) << int(language) << QString::fromLatin1(box)
                               << QString::fromUtf8(caption) << QString::fromUtf8(tooltip);
        };
        row("bit 7 in Chinese", Language::Chinese, "Check8", "AD转换标志",
            "AD转换标志: bit 7 of mode (128)");
        row("bit 0 in Chinese", Language::Chinese, "Check1", "AD超越标志",
            "AD超越标志: bit 0 of mode (1)");
        row("bit 7 in English", Language::English, "Check8", "AD converts",
            "A/D converting: bit 7 of mode (128)");
        row("bit 5 in English", Language::English, "Check6", "AD conv. end",
            "A/D conversion finished: bit 5 of mode (32)");
        row("bit 3 in English", Language::English, "Check4", "Fast-filt. limit",
            "fast-filter limiting: bit 3 of mode (8)");
        row("bit 0 in English", Language::English, "Check1", "AD overrange",
            "A/D over range: bit 0 of mode (1)");
    }

    void theFlagBoxesTooltipsNameTheirBit() {
        QFETCH(int, language);
        QFETCH(QString, box);
        QFETCH(QString, caption);
        QFETCH(QString, tooltip);
        const InLanguage chosen(static_cast<Language>(language));
        PanelFixture f;
        const auto* flag = f.window.findChild<QCheckBox*>(box);
        QVERIFY(flag);
        QCOMPARE(flag->text(), caption);
        QCOMPARE(flag->toolTip(), tooltip);
    }
};

} // namespace tirno::testing

QTEST_MAIN(tirno::testing::EnglishPanelTest)
#include "english_panel_test.moc"
