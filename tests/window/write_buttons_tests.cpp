/*
 * Checks the six buttons that write to the instrument. A click reads the address and the values
 * from the fields, checks them all before the first frame, empties the receive buffer ahead of
 * each frame, then arms the refresh flag that belongs to the command and starts the poll timer.
 * The tests compare the exact frames in the fake facility's log and cover the refusals: port
 * closed, value out of range, no range ticked and a port failing midway. The last ones follow a
 * command into the replies after it.
 */
#include "panel_fixture.h"

namespace tirno::testing {
namespace {

// Each frame preceded by the emptying of the receive buffer, nothing else between them.
QStringList emptiedBeforeEach(const QStringList& frames) {
    QStringList log;
    for (const auto& frame : frames) {
        log << "InBufferCount=0"
            << "Output=" + frame;
    }
    return log;
}

// Finds the button by its Qt object name, so the case tables can hold plain strings. An unknown
// name gives a null pointer.
QPushButton* button(PanelFixture& f, const char* name) {
    return f.window.findChild<QPushButton*>(QString::fromLatin1(name));
}

// Clears both refresh flags through the display, so a test sees which flag a command arms.
void consumeBothFlags(PanelFixture& f) {
    // A reply clears the correction flag only while a range is ticked, so one is ticked just for
    // this delivery. The port must be open, and the reply also overwrites the settings and
    // correction fields, so tests type their values after this call.
    f.c.rangeBoxes[4]->setChecked(true);
    f.deliver(fixtures::ReplyZero);
    f.c.rangeBoxes[4]->setChecked(false);
    f.comm.log.clear();
}

} // namespace

class WriteButtonsTests : public QObject {
    Q_OBJECT
private slots:
    void eachButtonPutsItsFramesOnTheLine() {
        struct Case {
            const char* button;
            QString address;
            int range; // 1..5, 0 for none
            QStringList frames;
        };
        // From the instrument documentation, and for the correction values at address 1 as
        // libmodbus writes them.
        const QList<Case> cases = {
            {"Command8", "1", 0, {"01 06 00 0A 00 0B E8 0F"}},
            {"Command8", "255", 0, {"FF 06 00 0A 00 0B FD D1"}},
            {"Command4", "1", 0, {"01 06 00 0A 00 0C A9 CD"}},
            {"Command4", "255", 0, {"FF 06 00 0A 00 0C BC 13"}},
            {"Command9", "255", 1, {"FF 06 00 0A 00 28 BC 08"}},
            {"Command9", "255", 5, {"FF 06 00 0A 00 2C BD CB"}},
            {"Command11", "255", 0, {"FF 06 00 0A 00 42 3C 27"}},
            {"Command11", "255", 3, {"FF 06 00 0A 00 42 3C 27"}},
            {"Command7",
             "1",
             0,
             {"01 06 00 05 03 E8 99 75", "01 06 00 06 00 00 69 CB", "01 06 00 07 00 03 78 0A",
              "01 06 00 08 00 01 C9 C8", "01 06 00 0A 00 42 29 F9"}},
            {"Command10",
             "1",
             0,
             {"01 06 00 0B 00 0B B9 CF", "01 06 00 0C 00 0C 49 CC", "01 06 00 0D 00 0D D9 CC",
              "01 06 00 0E 00 0E 69 CD", "01 06 00 0F 00 0F F9 CD", "01 06 00 10 00 10 89 C3",
              "01 06 00 0A 00 42 29 F9"}},
            {"Command10",
             "1",
             2,
             {"01 06 00 0B 00 0B B9 CF", "01 06 00 0C 00 0C 49 CC", "01 06 00 0D 00 0D D9 CC",
              "01 06 00 0E 00 0E 69 CD", "01 06 00 0F 00 0F F9 CD", "01 06 00 10 00 10 89 C3",
              "01 06 00 0A 00 42 29 F9"}},
        };
        for (const auto& c : cases) {
            PanelFixture f;
            f.openPort();
            f.type(f.c.Text17, c.address);
            f.type(f.c.Text7, "1000");
            f.type(f.c.Text8, "0");
            f.type(f.c.Text5, "3");
            f.type(f.c.Text6, "1");
            for (std::size_t i = 0; i < 6; ++i) {
                // The values 11 to 16 equal the register numbers 0x0B to 0x10 they go to, so a
                // value sent to the wrong register stands out in the frame.
                f.type(f.c.correctionFields[i], QString::number(11 + i));
            }
            if (c.range > 0) {
                f.c.rangeBoxes[static_cast<std::size_t>(c.range - 1)]->setChecked(true);
            }
            f.comm.log.clear();
            f.click(button(f, c.button));
            QCOMPARE(f.comm.log, emptiedBeforeEach(c.frames));
            QVERIFY(f.messages.messages.isEmpty());
        }
    }

    void fieldTextsBecomeValuesByTheNumberRule() {
        struct Case {
            // A pointer to member lets the table name a field before the panel that holds it has
            // been built.
            QLineEdit* PanelControls::*field;
            const char* button;
            QString address;
            QString text;
            QString firstFrame;
        };
        const auto dsH = &PanelControls::Text7;
        // Text7 is the value Command7 sends first, so the first frame is enough to judge it. 12.5
        // goes down to 12 (0x0C) and 13.5 up to 14 (0x0E), both even; empty text is 0; 256 goes
        // out as 01 00, high byte first.
        const QList<Case> cases = {
            {dsH, "Command7", "1", "12.5", "01 06 00 05 00 0C 99 CE"},
            {dsH, "Command7", "1", "13.5", "01 06 00 05 00 0E 18 0F"},
            {dsH, "Command7", "1", "  7  ", "01 06 00 05 00 07 D8 09"},
            {dsH, "Command7", "1", "", "01 06 00 05 00 00 99 CB"},
            {dsH, "Command7", "1", "65535", "01 06 00 05 FF FF 98 7B"},
            {dsH, "Command7", "1", "256", "01 06 00 05 01 00 98 5B"},
        };
        for (const auto& c : cases) {
            PanelFixture f;
            f.openPort();
            f.type(f.c.Text17, c.address);
            f.type(f.c.*c.field, c.text);
            f.click(button(f, c.button));
            QCOMPARE(f.comm.outputs().value(0), c.firstFrame);
        }
        struct CorrectionCase {
            QString address;
            QString text;
            QString firstFrame;
        };
        // The same rule applies to the correction fields: "12abc" gives 12, "abc" gives 0, and 300
        // is 0x012C.
        const QList<CorrectionCase> corrections = {
            {"255", "300", "FF 06 00 0B 01 2C ED 9B"}, {"255", "abc", "FF 06 00 0B 00 00 ED D6"},
            {"1", "12abc", "01 06 00 0B 00 0C F8 0D"}, {"1", "2.5", "01 06 00 0B 00 02 79 C9"},
            {"1", "3.5", "01 06 00 0B 00 04 F9 CB"},   {"1", " 7 ", "01 06 00 0B 00 07 B9 CA"},
        };
        for (const auto& c : corrections) {
            PanelFixture f;
            f.openPort();
            f.type(f.c.Text17, c.address);
            f.type(f.c.correctionFields[0], c.text);
            f.click(f.c.Command10);
            // Six correction values and the closing write to register 0x0A.
            QCOMPARE(f.comm.outputs().size(), 7);
            QCOMPARE(f.comm.outputs().value(0), c.firstFrame);
        }
    }

    void aCommandPausesPollingArmsItsFlagAndRestartsTheTimer() {
        struct Case {
            const char* button;
            bool settings;
            bool correction;
        };
        // Only Command9 arms the correction refresh. Command7, Command10 and Command11 arm the
        // settings refresh, and the remaining two arm neither.
        const QList<Case> cases = {
            {"Command8", false, false}, {"Command4", false, false}, {"Command7", true, false},
            {"Command9", false, true},  {"Command10", true, false}, {"Command11", true, false},
        };
        for (const auto& c : cases) {
            PanelFixture f;
            f.click(f.c.Command3); // opened by "Close/OP": the poll timer is off
            QVERIFY(!f.window.pollTimer().isActive());
            f.type(f.c.Text30, "250");
            // This tick takes over the 250 ms interval and brings the sent count to 1, the value
            // the command must leave alone.
            f.window.timer1Timer();
            consumeBothFlags(f);
            // Command9 refuses to run without a ticked range. It is ticked after the flags are
            // consumed, since that helper ends with its own box unticked.
            f.c.rangeBoxes[0]->setChecked(true);
            const QColor lamp = f.c.Shape4->fill();
            f.comm.log.clear();
            f.click(button(f, c.button));
            QVERIFY2(!f.comm.outputs().isEmpty(), c.button);
            // The timer was off before the click, so a command starts polling even where it was
            // not running.
            QVERIFY(f.window.pollTimer().isActive());
            QCOMPARE(f.window.pollTimer().interval(), 250);
            QCOMPARE(f.window.refreshFlags().SettingsRefreshPending, c.settings);
            QCOMPARE(f.window.refreshFlags().CorrectionRefreshPending, c.correction);
            // Write frames are not polls: they neither raise the sent count nor change the lamp.
            QCOMPARE(f.window.counters().OutCount, 1);
            QCOMPARE(f.c.Text35->text(), "1");
            QCOMPARE(f.c.Shape4->fill(), lamp);
        }
    }

    void withThePortClosedOnlyTheMessageIsShown() {
        for (const char* name :
             {"Command8", "Command4", "Command7", "Command9", "Command10", "Command11"}) {
            PanelFixture f;
            f.openPort();
            consumeBothFlags(f);
            f.click(f.c.Command3); // closed while the timer runs
            // With a range ticked, Command9 has no other reason to refuse than the closed port.
            f.c.rangeBoxes[0]->setChecked(true);
            f.comm.log.clear();
            f.click(button(f, name));
            QCOMPARE(f.messages.messages, QStringList({"串口没有打开"}));
            QVERIFY(f.comm.log.isEmpty());
            // The refusal comes before the timer or the flags are touched, so both keep their
            // state.
            QVERIFY(f.window.pollTimer().isActive());
            QVERIFY(!f.window.refreshFlags().SettingsRefreshPending);
            QVERIFY(!f.window.refreshFlags().CorrectionRefreshPending);
        }
    }

    void aValueThatDoesNotFitRefusesTheWholeCommand() {
        struct Case {
            QLineEdit* PanelControls::*field;
            std::size_t correction; // index into correctionFields when field is null
            const char* button;
            QString text;
            QString named;
        };
        // Rounding comes before the range check: 65535.5 goes to the even 65536 and -0.6 to -1,
        // both out of range. Names for the correction fields follow their index in pairs, upper
        // row first, so index 2 is "TWO, upper row" and index 5 "THREE, lower row".
        const QList<Case> cases = {
            {&PanelControls::Text8, 0, "Command7", "70000",
             "DS_L must be a number from 0 to 65535"},
            {&PanelControls::Text7, 0, "Command7", "-1", "DS_H"},
            {&PanelControls::Text5, 0, "Command7", "65535.5", "BAUD"},
            {&PanelControls::Text6, 0, "Command7", "1e400", "ADD"},
            {nullptr, 5, "Command10", "65536", "THREE, lower row"},
            {nullptr, 2, "Command10", "1234567890123456789012345678901234567890", "TWO, upper row"},
            {&PanelControls::Text17, 0, "Command8", "256",
             "Address must be a number from 0 to 255"},
            {&PanelControls::Text17, 0, "Command7", "-0.6", "Address"},
        };
        for (const auto& c : cases) {
            PanelFixture f;
            f.openPort();
            f.click(f.c.Command2); // a second "Begain" stops the timer and tells so
            // Drops the message from the second "Begain", so the single one counted below is the
            // command's own.
            f.messages.messages.clear();
            consumeBothFlags(f);
            QLineEdit* field = c.field ? f.c.*c.field : f.c.correctionFields[c.correction];
            // Typed after consumeBothFlags(), whose reply would otherwise overwrite the text.
            f.type(field, c.text);
            f.comm.log.clear();
            f.click(button(f, c.button));
            // Text8, Text5 and Text6 are not the first values Command7 sends, yet nothing went out
            // before them: one bad value stops the command before its first frame, and even the
            // buffer is not emptied.
            QVERIFY2(f.comm.log.isEmpty(), qPrintable(c.text));
            QCOMPARE(f.messages.messages.size(), 1);
            QVERIFY2(f.messages.messages[0].contains(c.named), qPrintable(f.messages.messages[0]));
            QVERIFY(!f.window.refreshFlags().SettingsRefreshPending);
            QVERIFY(f.window.pollTimer().isActive() == true);
        }
    }

    void gatherWithNoRangeTickedSendsNothing() {
        PanelFixture f;
        f.openPort();
        consumeBothFlags(f);
        f.click(f.c.Command9);
        QVERIFY(f.comm.log.isEmpty());
        QCOMPARE(f.messages.messages.size(), 1);
        QVERIFY(f.messages.messages[0].contains("R_1 to R_5"));
        // The refused command must not arm its flag, or a later reply would overwrite the
        // correction fields although nothing was gathered.
        QVERIFY(!f.window.refreshFlags().CorrectionRefreshPending);
    }

    void aPortFailureStopsTheCommandAndIsToldOnce() {
        PanelFixture f;
        f.openPort();
        consumeBothFlags(f);
        // The first two of Command7's five frames go out and the third fails, which leaves the
        // instrument with part of the settings.
        f.comm.failOutputAfter(2);
        f.click(f.c.Command7);
        QCOMPARE(f.comm.outputs().size(), 2);
        QVERIFY(!f.comm.portOpen());
        QCOMPARE(f.messages.messages.size(), 1);
        QVERIFY(f.messages.messages[0].contains("only part of the command"));
        // The refresh is armed only for a command that went out completely, so the typed values
        // stay in their fields.
        QVERIFY(!f.window.refreshFlags().SettingsRefreshPending);
        f.comm.raise(CommEvent::PortLost); // the facility's own report of the same failure
        QCOMPARE(f.messages.messages.size(), 1);
    }

    void theFirstReplyBehindAWriteEchoIsLost() {
        PanelFixture f;
        f.openPort();
        f.click(f.c.Command8);
        f.deliver("FF 06 00 0A 00 0B FD D1"); // the echo waits below the threshold
        QCOMPARE(f.comm.waiting().size(), std::size_t{8});
        // A poll does not empty the receive buffer, unlike a write, so the echo stays in front of
        // the reply.
        f.window.timer1Timer();
        f.deliver(fixtures::ReplyA);
        // Echo and reply are read as one input that begins with function 06, so the whole is
        // refused and the good reply goes with it. That empties the buffer, and the next poll
        // works again.
        QCOMPARE(f.window.counters().InCount, 0);
        f.window.timer1Timer();
        f.deliver(fixtures::ReplyA);
        QCOMPARE(f.window.counters().InCount, 1);
    }

    void theRefreshThatFollowsEachSave() {
        PanelFixture f;
        f.openPort();
        f.c.rangeBoxes[0]->setChecked(true);
        // With a range ticked, this one reply clears both flags, so the refreshes below come from
        // the buttons.
        f.deliver(fixtures::ReplyZero);
        f.type(f.c.Text7, "1000");
        f.type(f.c.correctionFields[0], "777");
        f.click(f.c.Command10); // correction SAVE arms only the settings refresh
        f.window.timer1Timer(); // each reply below answers a poll
        f.deliver(fixtures::ReplyA);
        QCOMPARE(f.c.Text7->text(), "1000");
        QCOMPARE(f.c.Text8->text(), "7");
        // ReplyA carries 11 here and a range is still ticked, but the correction flag was not
        // armed, so the typed 777 stays.
        QCOMPARE(f.c.correctionFields[0]->text(), "777");

        f.type(f.c.Text8, "55");
        f.click(f.c.Command7);
        // The click itself leaves the typed text alone; the field changes only when the next
        // accepted reply arrives.
        QCOMPARE(f.c.Text8->text(), "55");
        f.window.timer1Timer();
        f.deliver(fixtures::ReplyB);
        QCOMPARE(f.c.Text8->text(), "256");

        f.click(f.c.Command9); // gather: the next reply with a range ticked fills them
        f.window.timer1Timer();
        f.deliver(fixtures::ReplyB);
        // The first range box has been ticked since the start of the test, so the armed flag is
        // served by this very reply.
        QCOMPARE(f.c.correctionFields[0]->text(), "300");
        QCOMPARE(f.c.correctionFields[2]->text(), "65535");
    }

    void rangeBoxesExcludeEachOther() {
        PanelFixture f;
        f.click(f.c.rangeBoxes[0]);
        f.click(f.c.rangeBoxes[2]);
        QVERIFY(!f.c.rangeBoxes[0]->isChecked());
        QVERIFY(f.c.rangeBoxes[2]->isChecked());
        // Clicking the ticked box clears it, so having no range ticked is a state the user can
        // return to.
        f.click(f.c.rangeBoxes[2]);
        for (auto* box : f.c.rangeBoxes) {
            QVERIFY(!box->isChecked());
        }
        f.c.rangeBoxes[1]->setChecked(true); // a change from code runs the same handling
        f.c.rangeBoxes[4]->setChecked(true);
        QVERIFY(!f.c.rangeBoxes[1]->isChecked());
        QVERIFY(f.c.rangeBoxes[4]->isChecked());
    }
};

} // namespace tirno::testing

QTEST_MAIN(tirno::testing::WriteButtonsTests)
#include "write_buttons_tests.moc"
