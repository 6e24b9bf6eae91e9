/*
 * Checks the panel as it stands right after construction and what the reset button (Command1) does
 * to it. Construction fills the lists, puts defaults in the fields, leaves port and timer off and
 * arms both refresh flags. Reset zeroes the counters, arms the settings refresh and unticks the
 * first range box, but leaves the displayed counts, the port and the timer alone. The later tests
 * send ticks and replies after a reset to make its delayed effects visible.
 */
#include "panel_fixture.h"

namespace tirno::testing {

class StartupTests : public QObject {
    Q_OBJECT
private slots:
    void listsAreFilledInOrderAndDefaultsSelected() {
        PanelFixture f;
        const auto items = [](QComboBox* box) {
            QStringList texts;
            for (int i = 0; i < box->count(); ++i) {
                texts << box->itemText(i);
            }
            return texts;
        };
        QCOMPARE(items(f.c.Combo1), QStringList({"COM1", "COM2", "COM3", "COM4", "COM5", "COM6"}));
        QCOMPARE(items(f.c.Combo2),
                 QStringList({"2400", "4800", "9600", "19200", "38400", "57600", "115200"}));
        QCOMPARE(items(f.c.Combo3), QStringList({"N", "E", "O"}));
        QCOMPARE(items(f.c.Combo4), QStringList({"7", "8"}));
        QCOMPARE(items(f.c.Combo5), QStringList({"1", "2"}));
        QCOMPARE(f.c.Combo1->currentText(), "COM1");
        QCOMPARE(f.c.Combo2->currentText(), "9600");
        QCOMPARE(f.c.Combo3->currentText(), "N");
        QCOMPARE(f.c.Combo4->currentText(), "8");
        QCOMPARE(f.c.Combo5->currentText(), "1");
        // List positions count from 0 and COM numbers from 1, so entry 5 is COM6.
        QCOMPARE(f.c.Combo1->itemData(5, Qt::ToolTipRole).toString(), f.ports.deviceFor(6));
        QCOMPARE(f.c.Combo1->toolTip(), f.ports.deviceFor(1));
        f.c.Combo1->setCurrentIndex(3);
        // The box's own tooltip follows the selection: index 3 is COM4.
        QCOMPARE(f.c.Combo1->toolTip(), f.ports.deviceFor(4));
    }

    void fieldsBoxesTimerPortAndFlagsStartAsSpecified() {
        PanelFixture f;
        QCOMPARE(f.c.Text17->text(), "255");
        QCOMPARE(f.c.Text30->text(), "1000");
        for (auto* field : {f.c.Text1, f.c.Text2, f.c.Text3, f.c.Text4, f.c.Text5, f.c.Text6,
                            f.c.Text7, f.c.Text8, f.c.Text18, f.c.Text35, f.c.Text36}) {
            QCOMPARE(field->text(), "0");
        }
        for (auto* field : f.c.correctionFields) {
            QCOMPARE(field->text(), "0");
        }
        // These three have no starting value and stay empty until a reply or a tick fills them,
        // unlike the fields above, which start at "0".
        QVERIFY(f.c.Text9->text().isEmpty());
        QVERIFY(f.c.Text10->text().isEmpty());
        QVERIFY(f.c.Text25->text().isEmpty());
        for (auto* box : f.c.flagBoxes) {
            QVERIFY(!box->isChecked());
        }
        for (auto* box : f.c.rangeBoxes) {
            QVERIFY(!box->isChecked());
        }
        QVERIFY(!f.window.pollTimer().isActive());
        QCOMPARE(f.window.pollTimer().interval(), 1000);
        QVERIFY(!f.comm.portOpen());
        // Both flags start armed, so the first suitable reply fills the settings and correction
        // fields.
        QVERIFY(f.window.refreshFlags().SettingsRefreshPending);
        QVERIFY(f.window.refreshFlags().CorrectionRefreshPending);
        QCOMPARE(f.window.counters().OutCount, 0);
        QCOMPARE(f.window.counters().InCount, 0);
    }

    void resetZeroesCountersWithoutRewritingTheirFields() {
        PanelFixture f;
        f.openPort();
        f.window.timer1Timer();
        f.deliver(fixtures::ReplyZero);
        QCOMPARE(f.c.Text35->text(), "1");
        QCOMPARE(f.c.Text36->text(), "1");
        // The reply used up the flag, so finding it armed after the click must be the work of the
        // reset.
        QVERIFY(!f.window.refreshFlags().SettingsRefreshPending);

        f.click(f.c.Command1);
        QCOMPARE(f.window.counters().OutCount, 0);
        QCOMPARE(f.window.counters().InCount, 0);
        // The fields keep their old text until the next tick or reply writes them.
        QCOMPARE(f.c.Text35->text(), "1");
        QCOMPARE(f.c.Text36->text(), "1");
        QVERIFY(f.window.refreshFlags().SettingsRefreshPending);

        f.window.timer1Timer();
        // Counting restarted from 0, so this tick shows 1 again; without the reset it would show
        // 2.
        QCOMPARE(f.c.Text35->text(), "1");
        f.deliver(fixtures::ReplyZero);
        QCOMPARE(f.c.Text36->text(), "1");
    }

    void resetUnticksR1OnlyAndNothingElse() {
        PanelFixture f;
        f.c.rangeBoxes[2]->setChecked(true);
        f.click(f.c.Command1);
        QVERIFY(f.c.rangeBoxes[2]->isChecked());
        // Ticking the first box unticks the third, since the range boxes exclude each other. The
        // reset then clears the first, which leaves none ticked.
        f.c.rangeBoxes[0]->setChecked(true);
        f.click(f.c.Command1);
        for (auto* box : f.c.rangeBoxes) {
            QVERIFY(!box->isChecked());
        }
        // The log is not empty, because construction configured the port, so only sent frames are
        // looked for.
        QVERIFY(f.comm.log.filter("Output").isEmpty());
        QVERIFY(!f.window.pollTimer().isActive());
    }

    void resetWhilePollingRefillsTheTypedSettings() {
        PanelFixture f;
        f.openPort();
        f.deliver(fixtures::ReplyA);
        f.type(f.c.Text7, "4321");
        f.deliver(fixtures::ReplyA);
        // The first reply used up the settings refresh, so polling does not overwrite what the
        // user is typing.
        QCOMPARE(f.c.Text7->text(), "4321");
        f.click(f.c.Command1);
        // The reset armed the refresh again, so this reply replaces the typed 4321 with the
        // instrument's 1000.
        f.deliver(fixtures::ReplyA);
        QCOMPARE(f.c.Text7->text(), "1000");
    }
};

} // namespace tirno::testing

QTEST_MAIN(tirno::testing::StartupTests)
#include "startup_test.moc"
