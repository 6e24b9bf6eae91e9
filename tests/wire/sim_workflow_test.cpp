// A technician's work at the real tirno-sim instrument, through the panel on its
// pseudo-terminal at the panel's default Address 255: linearising a range and configuring
// the instrument, each change read back from the instrument. And the start `tirno --demo`
// makes: the demo instrument hands over a device that the panel then polls.

#include "app/demo_instrument.h"
#include "support/live_panel.h"

#include <QRegularExpression>
#include <QtTest>
#include <optional>

namespace tirno::testing {
namespace {

const QStringList CorrectionFields = {"Text11", "Text12", "Text13", "Text14", "Text15", "Text16"};
const QStringList SettingsFields = {"Text7", "Text8", "Text5", "Text6"}; // DS_H, DS_L, BAUD, ADD

bool waitForTexts(const LivePanel& panel, const QStringList& fields, const QStringList& expected) {
    return QTest::qWaitFor([&] { return panel.texts(fields) == expected; }, 5000);
}

// The simulator's factory correction table: range r holds the points (1000r, 1000r - r),
// (2000r, 2000r - 2r) and (3000r, 3000r - 3r), upper (reference) value first.
const QStringList FactoryRange1 = {"1000", "999", "2000", "1998", "3000", "2997"};
const QStringList FactoryRange3 = {"3000", "2997", "6000", "5994", "9000", "8991"};

} // namespace

class SimWorkflowTests : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        panel.reset();
        instrument.reset();
    }

    void rangeIsGatheredEditedStoredAndReadBack() {
        QVERIFY(raise());
        LivePanel& p = *panel;
        QCOMPARE(p.c.Text17->text(), QStringLiteral("255"));
        p.click(p.control<QCheckBox>("Check11")); // "R_3"
        p.begain();
        // The instrument starts with range 1 gathered; the first reply with a range ticked
        // shows what it holds.
        QVERIFY(p.waitForInCount(1));
        QCOMPARE(p.texts(CorrectionFields), FactoryRange1);

        QVERIFY(p.clickAfterNextReply(p.c.Command9));
        QVERIFY2(waitForTexts(p, CorrectionFields, FactoryRange3),
                 qPrintable(p.texts(CorrectionFields).join(' ')));

        // Typed as a technician might; the instrument keeps the numbers the panel reads.
        const QStringList typed = {"3100", "2990.4", " 6100 ", "5990", "9100abc", "8990"};
        for (qsizetype i = 0; i < typed.size(); ++i) {
            p.type(p.control<QLineEdit>(qPrintable(CorrectionFields[i])), typed[i]);
        }
        QVERIFY(p.clickAfterNextReply(p.c.Command10));
        QVERIFY(p.waitForMoreReplies(1));
        QCOMPARE(p.texts(CorrectionFields), typed);

        // Another range in between, then range 3 again: what comes back was stored.
        p.click(p.control<QCheckBox>("Check9")); // "R_1"
        QVERIFY(p.clickAfterNextReply(p.c.Command9));
        QVERIFY2(waitForTexts(p, CorrectionFields, FactoryRange1),
                 qPrintable(p.texts(CorrectionFields).join(' ')));
        p.click(p.control<QCheckBox>("Check11"));
        QVERIFY(!p.control<QCheckBox>("Check9")->isChecked());
        QVERIFY(p.clickAfterNextReply(p.c.Command9));
        const QStringList stored = {"3100", "2990", "6100", "5990", "9100", "8990"};
        QVERIFY2(waitForTexts(p, CorrectionFields, stored),
                 qPrintable(p.texts(CorrectionFields).join(' ')));
        // The instrument corrects by the mean of upper minus lower over the three points.
        QTRY_COMPARE_WITH_TIMEOUT(p.c.Text18->text(), QStringLiteral("11.0"), 5000);
    }

    void settingsAreSavedAndReadBack() {
        QVERIFY(raise());
        LivePanel& p = *panel;
        p.begain();
        QVERIFY(p.waitForInCount(1));
        QCOMPARE(p.texts(SettingsFields), QStringList({"3000", "0", "3", "1"}));
        QCheckBox* overRange = p.control<QCheckBox>("Check1");
        QVERIFY(!overRange->isChecked());

        p.type(p.c.Text7, QStringLiteral("1000.4"));
        p.type(p.c.Text8, QStringLiteral(" 25 "));
        p.type(p.c.Text5, QStringLiteral("4abc"));
        p.type(p.c.Text6, QStringLiteral("16.5"));
        QVERIFY(p.clickAfterNextReply(p.c.Command7));
        QVERIFY2(waitForTexts(p, SettingsFields, {"1000", "25", "4", "16"}),
                 qPrintable(p.texts(SettingsFields).join(' ')));
        // The load of about 1234.5 now lies above the top of the display range DS_H.
        QVERIFY(overRange->isChecked());

        // The instrument answers its new address as well.
        p.type(p.c.Text17, QStringLiteral("16"));
        QVERIFY(p.waitForMoreReplies(2));
    }

    // As `tirno --demo` starts it: no options, the panel at its defaults.
    void demoInstrumentGivesADeviceThePanelPolls() {
        QString error;
        const QString device =
            instrument.emplace().start(error, {}, QStringLiteral(TIRNO_SIM_PROGRAM));
        QVERIFY2(!device.isEmpty(), qPrintable(error));
        LivePanel& p = panel.emplace(device);
        p.begain();
        // The reply to "Begain" and one to a poll of the timer.
        QVERIFY(p.waitForInCount(2));
        QVERIFY(p.c.Text35->text().toInt() >= 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^-?\\d+\\.\\d$"))
                     .match(p.c.Text1->text())
                     .hasMatch(),
                 qPrintable(p.c.Text1->text()));
    }

private:
    // The simulator with a fixed seed, and the panel on its device polling every 200 ms.
    bool raise() {
        QString error;
        const QString device =
            instrument.emplace().start(error, {QStringLiteral("--seed"), QStringLiteral("7")},
                                       QStringLiteral(TIRNO_SIM_PROGRAM));
        if (device.isEmpty()) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        panel.emplace(device);
        panel->type(panel->c.Text30, QStringLiteral("200"));
        return true;
    }

    std::optional<DemoInstrument> instrument;
    std::optional<LivePanel> panel;
};

} // namespace tirno::testing

QTEST_MAIN(tirno::testing::SimWorkflowTests)
#include "sim_workflow_test.moc"
