/*
 * Checks how an accepted reply reaches the panel's fields. The live fields and flag boxes follow
 * each reply, while the settings and correction fields are filled only when their refresh flag is
 * armed, after which the flag is cleared. The correction fields also need a ticked range. ReplyA
 * and ReplyB carry different values, so a field that should stay put can be told from one that was
 * rewritten.
 */
#include "panel_fixture.h"

namespace tirno::testing {

class ReadingDisplayTests : public QObject {
    Q_OBJECT
private slots:
    void liveFieldsShowTheDecodedTexts() {
        PanelFixture f;
        f.openPort();
        f.deliver(fixtures::ReplyA);
        QCOMPARE(f.c.Text1->text(), "1234.5");
        QCOMPARE(f.c.Text18->text(), "-1.0");
        // The largest unsigned 32-bit value, which would show as -1 if read as signed.
        QCOMPARE(f.c.Text2->text(), "4294967295");
        // 65538 is 1 * 65536 + 2; with its 16-bit halves swapped it would read 131073.
        QCOMPARE(f.c.Text3->text(), "65538");
        QCOMPARE(f.c.Text4->text(), "0");
        QCOMPARE(f.c.Text9->text(), "5000");
        QCOMPARE(f.c.Text10->text(), "165");
        f.deliver(fixtures::ReplyB);
        // That is -4278190079 tenths, too large for a signed 32-bit integer.
        QCOMPARE(f.c.Text1->text(), "-427819007.9");
        QCOMPARE(f.c.Text18->text(), "1677721.6");
        QCOMPARE(f.c.Text10->text(), "65280");
    }

    void flagBoxesFollowTheLowByteOfMode() {
        // ReplyA carries mode 0x00A5, ReplyB 0xFF00 (high byte only: no box).
        PanelFixture f;
        f.openPort();
        f.deliver(fixtures::ReplyA);
        // 0xA5 is 1010 0101 in binary, listed here from the lowest bit up: bits 0, 2, 5 and 7 are
        // set.
        const QList<bool> a = {true, false, true, false, false, true, false, true};
        for (int bit = 0; bit < 8; ++bit) {
            QCOMPARE(f.c.flagBoxes[static_cast<std::size_t>(bit)]->isChecked(), a[bit]);
        }
        f.deliver(fixtures::ReplyB);
        for (auto* box : f.c.flagBoxes) {
            QVERIFY(!box->isChecked());
        }
        QCOMPARE(f.c.Text10->text(), "65280");
    }

    void settingsAreRefreshedOnceAfterTheFlagIsArmed() {
        PanelFixture f;
        f.openPort();
        f.deliver(fixtures::ReplyA);
        QCOMPARE(f.c.Text5->text(), "3");
        QCOMPARE(f.c.Text6->text(), "1");
        QCOMPARE(f.c.Text7->text(), "1000");
        QCOMPARE(f.c.Text8->text(), "7");
        QVERIFY(!f.window.refreshFlags().SettingsRefreshPending);
        f.deliver(fixtures::ReplyB); // the instrument's values change; the fields stay
        QCOMPARE(f.c.Text7->text(), "1000");
        // Shows that ReplyB was really taken, so the unchanged settings field is not just a lost
        // reply.
        QCOMPARE(f.c.Text1->text(), "-427819007.9");
    }

    void correctionFieldsWaitForATickedRange() {
        PanelFixture f;
        f.openPort();
        f.deliver(fixtures::ReplyA);
        for (auto* field : f.c.correctionFields) {
            QCOMPARE(field->text(), "0");
        }
        // Without a ticked range the reply leaves the flag armed, so the refresh is postponed and
        // not lost.
        QVERIFY(f.window.refreshFlags().CorrectionRefreshPending);
        f.click(f.c.rangeBoxes[1]);
        f.deliver(fixtures::ReplyA);
        const QStringList expected = {"11", "12", "13", "14", "15", "16"};
        for (std::size_t i = 0; i < 6; ++i) {
            QCOMPARE(f.c.correctionFields[i]->text(), expected[static_cast<int>(i)]);
        }
        QVERIFY(!f.window.refreshFlags().CorrectionRefreshPending);
        f.deliver(fixtures::ReplyB);
        QCOMPARE(f.c.correctionFields[0]->text(), "11");
    }
};

} // namespace tirno::testing

QTEST_MAIN(tirno::testing::ReadingDisplayTests)
#include "reading_display_test.moc"
