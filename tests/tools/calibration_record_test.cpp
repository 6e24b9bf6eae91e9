// The calibration record fed as the panel feeds it: traffic events from the tap (replies
// written by libmodbus, each with the verdict the panel gives it) and the session's record
// of each write command, built by hand.

#include "fixtures/libmodbus_replies.h"
#include "record_events.h"
#include "tools/record/calibration_record.h"

#include <QSignalSpy>
#include <QtTest>

namespace tirno::testing {
namespace {

// Drives a CalibrationRecord directly, with no panel, port or event loop: hand-made traffic events
// go in through observe(), finished commands through commandEnded(), and the accessors are read
// back. Times are millisecond offsets given to moment(), so the ten-second gather window and the
// moment a check is decided can be compared exactly. The order of calls matters as much as the
// times, since a reply counts towards a write's check only when it is observed after that command
// ended. The tests build a record of their own and share only the constant replies and the values
// those replies hold.
constexpr qint64 SecondMs = 1000;

// The settings and correction values libmodbus was given for each reply.
struct Shown {
    // The aggregates below fill these by position: DS_H, DS_L, BAUD, ADD, then the six correction
    // values. Reordering the fields would silently change what the saves claim to have written.
    std::uint16_t dsHigh, dsLow, baud, address;
    std::array<std::uint16_t, 6> corrections;
};
// A and B differ in all four settings and all six correction values, so a save of B's values
// checked against A differs in every field it wrote.
constexpr Shown InReplyA{1000, 7, 3, 1, {11, 12, 13, 14, 15, 16}};
constexpr Shown InReplyB{65535, 256, 5, 255, {300, 0, 65535, 1, 2, 3}};

// Builds the save that the given reply would confirm, so a row can choose agreement or difference
// just by the replies it feeds afterwards.
CommandRecord settingsSaveShownIn(const Shown& shown, const QDateTime& clickedAt = moment()) {
    return settingsSaveOf(shown.dsHigh, shown.dsLow, shown.baud, shown.address, clickedAt);
}

// The replies, one a second after `after`.
void feedReplies(CalibrationRecord& record, const QStringList& replies, qint64 after = 0) {
    // Reply number n, counted from 1, arrives n seconds after `after`: with 1500 the first comes
    // at 2500. The tests rely on this to work out when a check was decided.
    for (qsizetype i = 0; i < replies.size(); ++i) {
        record.observe(receivedOf(replies[i].toStdString(), moment(after + (i + 1) * SecondMs)));
    }
}

// Keeps the order of check.values(), and the comparison with the expected list is order-sensitive,
// so rows must name the fields in the order they are written.
std::vector<QString> differingFields(const WriteCheck& check) {
    std::vector<QString> fields;
    for (const WriteCheck::Value& value : check.values()) {
        if (!value.matches()) {
            fields.push_back(value.field->name());
        }
    }
    return fields;
}

// Held as QString so that the rows can put them straight into a QStringList.
const QString A = QString::fromLatin1(fixtures::ReplyA);
const QString B = QString::fromLatin1(fixtures::ReplyB);
const QString Zero = QString::fromLatin1(fixtures::ReplyZero);

} // namespace

class CalibrationRecordTest : public QObject {
    Q_OBJECT
private slots:
    void asFoundIsTheFirstAcceptedReplyAndAsLeftTheLast() {
        CalibrationRecord record;
        record.observe(eventOf(TrafficKind::Opened, {}, "/dev/ttyUSB0 9600,N,8,1"));
        record.observe(eventOf(TrafficKind::Sent, PollRequest));
        // Neither of these two may become the as-found reading: the first fails its CRC, the
        // second is a write frame and holds no readings. Both come before reply A, so accepting
        // either would move asFound() away from 1000 ms.
        record.observe(receivedOf(withBadCrc(fixtures::ReplyB), moment(100)));
        record.observe(receivedOf(TareWrite, moment(200)));
        record.observe(receivedOf(fixtures::ReplyA, moment(1000)));
        record.observe(receivedOf(fixtures::ReplyZero, moment(2000)));
        record.observe(receivedOf(fixtures::ReplyB, moment(3000)));
        // Closing the port must leave the last reading in place, so asLeft() still answers
        // afterwards.
        record.observe(eventOf(TrafficKind::Closed, {}, "/dev/ttyUSB0", moment(4000)));

        QVERIFY(record.asFound() && record.asLeft());
        QCOMPARE(record.asFound()->time, moment(1000));
        QCOMPARE(record.asFound()->address, 1);
        // Compared with a fresh decoding of the same bytes, which covers the whole view and not
        // just the fields named here.
        QCOMPARE(record.asFound()->view, *decodeReply(fromHex(fixtures::ReplyA)));
        QCOMPARE(record.asLeft()->time, moment(3000));
        QCOMPARE(record.asLeft()->view, *decodeReply(fromHex(fixtures::ReplyB)));
        QCOMPARE(record.asLeft()->view.DS_H, 65535);
        // No gather has been seen, so it is not known which range the correction values belong to.
        QVERIFY(!record.asFound()->correctionRange);
        // Three accepted replies in three different seconds give three entries; the two frames
        // rejected at 100 and 200 ms add none.
        QCOMPARE(record.trend().seconds().size(), std::size_t{3});
        QCOMPARE(record.trend().seconds().front().displayHigh, 1234.5);
    }

    void nothingIsFoundBeforeAValidReply() {
        CalibrationRecord record;
        record.observe(eventOf(TrafficKind::Opened, {}, "/dev/ttyUSB0 9600,N,8,1"));
        record.observe(receivedOf(withBadCrc(fixtures::ReplyA), moment(100)));
        record.observe(eventOf(TrafficKind::NoReply, {}, "poll 1", moment(1000)));
        QVERIFY(!record.asFound());
        QVERIFY(!record.asLeft());
        QVERIFY(record.trend().seconds().empty());
        // Only the opening counts as a port event. The missing reply to a poll is traffic, not a
        // change of the port.
        QCOMPARE(record.portEvents().size(), std::size_t{1});
    }

    void thePortIsTheLastOneOpened() {
        CalibrationRecord record;
        // Before a port has been opened the device is a null or empty string, not an error.
        QCOMPARE(record.device(), QString());
        record.observe(eventOf(TrafficKind::Opened, {}, "/dev/ttyUSB0 9600,N,8,1"));
        record.observe(eventOf(TrafficKind::PortLost, {}, "/dev/ttyUSB0: gone", moment(10)));
        // The device path itself contains a space, so the line settings have to be split off at
        // the last space. Splitting at the first would give "/tmp/my" as the device.
        record.observe(eventOf(TrafficKind::Opened, {}, "/tmp/my adapter 19200,E,8,1", moment(20)));
        record.observe(eventOf(TrafficKind::Closed, {}, "/tmp/my adapter", moment(30)));
        // The later Closed event carries only a path, and must not wipe the device or the settings
        // learned at opening.
        QCOMPARE(record.device(), QStringLiteral("/tmp/my adapter"));
        QCOMPARE(record.lineSettings(), QStringLiteral("19200,E,8,1"));
        QCOMPARE(record.portEvents().size(), std::size_t{4});
        QCOMPARE(record.portEvents()[1].kind, TrafficKind::PortLost);
        QCOMPARE(record.portEvents()[1].text, QStringLiteral("/dev/ttyUSB0: gone"));
    }

    void aSaveIsCheckedAgainstTheRepliesAfterIt_data() {
        QTest::addColumn<CommandRecord>("command");
        QTest::addColumn<QStringList>("replies");
        QTest::addColumn<WriteCheck::Verdict>("verdict");
        QTest::addColumn<int>("decidingReply");
        QTest::addColumn<std::vector<QString>>("differing");
        QTest::addColumn<QString>("told");

        QTest::newRow("the first reply shows every setting written")
            << settingsSaveShownIn(InReplyB) << QStringList{B, A} << WriteCheck::Verdict::Confirmed
            << 1 << std::vector<QString>{} << QString();
        QTest::newRow("the first reply left before the store, the second shows it")
            << settingsSaveShownIn(InReplyB) << QStringList{A, B, A}
            << WriteCheck::Verdict::Confirmed << 2 << std::vector<QString>{} << QString();
        QTest::newRow("a difference gone by the third reply is none")
            << settingsSaveShownIn(InReplyB) << QStringList{A, A, B}
            << WriteCheck::Verdict::Confirmed << 3 << std::vector<QString>{} << QString();
        QTest::newRow("two differing replies decide nothing yet")
            << settingsSaveShownIn(InReplyB) << QStringList{A, A} << WriteCheck::Verdict::Pending
            << 0 << std::vector<QString>{"DS_H", "DS_L", "BAUD", "ADD"} << QString();
        // The session told the refusal when the command ended; the replies that go on
        // showing the old BAUD only repeat it.
        QTest::newRow("a refused BAUD differs in the record and is not told again")
            << commandOf(CommandButton::SettingsSave,
                         {writeOf(5, 65535, "DS_H"), writeOf(6, 256, "DS_L"),
                          writeOf(7, 9, "BAUD", WriteAnswer::Refused, 3), writeOf(8, 255, "ADD"),
                          storeWrite()})
            << QStringList{B, B, B, B, B} << WriteCheck::Verdict::Differs << 3
            << std::vector<QString>{"BAUD"} << QString();
        QTest::newRow("beside a refused BAUD, an accepted DS_H not kept is told alone")
            << commandOf(CommandButton::SettingsSave,
                         {writeOf(5, 500, "DS_H"), writeOf(6, 256, "DS_L"),
                          writeOf(7, 9, "BAUD", WriteAnswer::Refused, 3), writeOf(8, 255, "ADD"),
                          storeWrite()})
            << QStringList{B, B, B} << WriteCheck::Verdict::Differs << 3
            << std::vector<QString>{"DS_H", "BAUD"}
            << QStringLiteral("reports DS_H 65535 where 500 was written. The calibration");
        QTest::newRow("an accepted DS_H the instrument ignores")
            << settingsSaveOf(500, 256, 5, 255) << QStringList{B, B, B, B}
            << WriteCheck::Verdict::Differs << 3 << std::vector<QString>{"DS_H"}
            << QStringLiteral("DS_H 65535 where 500 was written");
        QTest::newRow("the writes that never went out are not checked")
            << commandOf(CommandButton::SettingsSave,
                         {writeOf(5, 65535, "DS_H"), writeOf(6, 256, "DS_L"),
                          writeOf(7, 4, "BAUD", WriteAnswer::NotSent),
                          writeOf(8, 16, "ADD", WriteAnswer::NotSent),
                          storeWrite(WriteAnswer::NotSent)})
            << QStringList{B} << WriteCheck::Verdict::Confirmed << 1 << std::vector<QString>{}
            << QString();
        QTest::newRow("the correction values shown as written")
            << correctionSaveOf(InReplyB.corrections) << QStringList{A, B}
            << WriteCheck::Verdict::Confirmed << 2 << std::vector<QString>{} << QString();
        QTest::newRow("one correction value the instrument does not keep")
            << correctionSaveOf({11, 12, 13, 14, 15, 99}) << QStringList{A, A, A}
            << WriteCheck::Verdict::Differs << 3 << std::vector<QString>{"THREE, lower row"}
            << QStringLiteral("THREE, lower row 16 where 99 was written");
    }
    void aSaveIsCheckedAgainstTheRepliesAfterIt() {
        QFETCH(CommandRecord, command);
        QFETCH(QStringList, replies);
        QFETCH(WriteCheck::Verdict, verdict);
        QFETCH(int, decidingReply);
        QFETCH(std::vector<QString>, differing);
        QFETCH(QString, told);

        CalibrationRecord record;
        QSignalSpy notices(&record, &CalibrationRecord::differenceFound);
        // Before the command ended: this reply cannot show what it wrote.
        record.observe(receivedOf(fixtures::ReplyZero, moment(-500)));
        record.commandEnded(command);
        feedReplies(record, replies);

        QCOMPARE(record.commands().size(), std::size_t{1});
        const auto& check = record.commands().front().check;
        QVERIFY(check);
        QCOMPARE(check->verdict(), verdict);
        QCOMPARE(differingFields(*check), differing);
        if (decidingReply > 0) {
            QCOMPARE(check->replies(), decidingReply);
            QCOMPARE(check->decidedAt(), moment(decidingReply * SecondMs));
        } else {
            QCOMPARE(check->replies(), static_cast<int>(replies.size()));
            QVERIFY(!check->decidedAt().isValid());
        }
        if (told.isEmpty()) {
            QCOMPARE(notices.size(), 0);
        } else {
            QCOMPARE(notices.size(), 1);
            const QString message = notices.front().front().toString();
            QVERIFY2(message.startsWith(QStringLiteral("写入值未生效: ")), qPrintable(message));
            QVERIFY2(message.contains(told), qPrintable(message));
            QVERIFY2(message.contains(commandButtonName(command.button)), qPrintable(message));
        }
    }

    void onlyTheSavesAreChecked_data() {
        QTest::addColumn<CommandRecord>("command");
        QTest::newRow("CLEAR") << commandOf(CommandButton::TuningClear,
                                            {writeOf(10, 11, "command")});
        QTest::newRow("RESET") << commandOf(CommandButton::TuningReset,
                                            {writeOf(10, 12, "command")});
        QTest::newRow("gather") << gatherOf(3);
        QTest::newRow("SAVE_ALL") << commandOf(CommandButton::SaveAll, {storeWrite()});
        // Contrast with the save cut short halfway: there the writes that went out are checked,
        // while here none did, so there is no check at all rather than an empty one that would
        // pass as confirmed.
        QTest::newRow("a settings SAVE cut short before its first write")
            << commandOf(CommandButton::SettingsSave, {writeOf(5, 1, "DS_H", WriteAnswer::NotSent),
                                                       writeOf(6, 1, "DS_L", WriteAnswer::NotSent),
                                                       writeOf(7, 1, "BAUD", WriteAnswer::NotSent),
                                                       writeOf(8, 1, "ADD", WriteAnswer::NotSent),
                                                       storeWrite(WriteAnswer::NotSent)});
    }
    void onlyTheSavesAreChecked() {
        QFETCH(CommandRecord, command);
        CalibrationRecord record;
        record.commandEnded(command);
        // Three replies are enough to decide a check, so one started by mistake would have had its
        // chance to appear.
        feedReplies(record, {A, A, A});
        QVERIFY(!record.commands().front().check);
        // Unchecked commands are still recorded with all their writes, including those not sent.
        QCOMPARE(record.commands().front().command.writes.size(), command.writes.size());
    }

    void aLaterCommandThatChangesTheValuesEndsAnUndecidedCheck_data() {
        QTest::addColumn<CommandRecord>("first");
        QTest::addColumn<CommandRecord>("later");
        QTest::addColumn<WriteCheck::Verdict>("verdict");
        QTest::newRow("gather shows another range in place of the values saved")
            << correctionSaveOf(InReplyB.corrections) << gatherOf(2, moment(1500))
            << WriteCheck::Verdict::Interrupted;
        QTest::newRow("another correction SAVE")
            << correctionSaveOf(InReplyB.corrections)
            << correctionSaveOf(InReplyA.corrections, moment(1500))
            << WriteCheck::Verdict::Interrupted;
        QTest::newRow("SAVE_ALL after a settings SAVE")
            << settingsSaveShownIn(InReplyB)
            << commandOf(CommandButton::SaveAll, {storeWrite()}, moment(1500))
            << WriteCheck::Verdict::Interrupted;
        QTest::newRow("CLEAR changes no setting")
            << settingsSaveShownIn(InReplyB)
            << commandOf(CommandButton::TuningClear, {writeOf(10, 11, "command")}, moment(1500))
            << WriteCheck::Verdict::Confirmed;
        QTest::newRow("gather changes no setting")
            << settingsSaveShownIn(InReplyB) << gatherOf(2, moment(1500))
            << WriteCheck::Verdict::Confirmed;
    }
    void aLaterCommandThatChangesTheValuesEndsAnUndecidedCheck() {
        QFETCH(CommandRecord, first);
        QFETCH(CommandRecord, later);
        QFETCH(WriteCheck::Verdict, verdict);
        CalibrationRecord record;
        QSignalSpy notices(&record, &CalibrationRecord::differenceFound);
        record.commandEnded(first);
        feedReplies(record, {A});
        record.commandEnded(later);
        // These arrive at 2, 3, 4 and 5 seconds. The B at 2 seconds matches the first save, so a
        // check wrongly left open would turn Confirmed; in the rows where the later command
        // changes no setting, that is exactly what is expected.
        feedReplies(record, {B, A, A, A}, 1000);

        const WriteCheck& check = *record.commands().front().check;
        QCOMPARE(check.verdict(), verdict);
        if (verdict == WriteCheck::Verdict::Interrupted) {
            // Only the A at 1 second was counted. The check closes at the later command's own
            // time, 1500 ms, not at the next reply.
            QCOMPARE(check.replies(), 1);
            QCOMPARE(check.interruptedBy(), later.button);
            QCOMPARE(check.decidedAt(), moment(1500));
        }
        // An interrupted check is not a difference found, so the technician is not told of one.
        QCOMPARE(notices.size(), 0);
    }

    // Readings at 1 s steps from 12 s before the click to 2 s after; the statistics cover the
    // ten seconds up to the click, both ends included.
    void aGatherKeepsTheReadingsOfTheTenSecondsBeforeItsClick() {
        CalibrationRecord record;
        const QDateTime click = moment(20 * SecondMs);
        for (int second = -12; second <= 2; ++second) {
            // B marks readings at -12, 1 and 2 seconds, outside the window. Inside it, even
            // seconds get A and odd ones the zero reply. A negative odd number gives -1 for % 2 in
            // C++, so the test against 0 holds before the click too.
            const char* reply = second == -12 || second > 0 ? fixtures::ReplyB
                                : second % 2 == 0           ? fixtures::ReplyA
                                                            : fixtures::ReplyZero;
            record.observe(receivedOf(reply, click.addMSecs(second * SecondMs)));
        }
        // The click lies before the last two replies already observed, so the window must be
        // chosen by the readings' times and not by taking the latest ones.
        record.commandEnded(gatherOf(2, click));

        const auto& gather = record.commands().front().gather;
        QVERIFY(gather);
        QCOMPARE(gather->range, 2);
        QCOMPARE(gather->from, click.addMSecs(-10 * SecondMs));
        QCOMPARE(gather->to, click);
        // Six readings of 1234.5 (seconds -10, -8, ..., 0) and five of 0.0.
        QCOMPARE(gather->display.count, std::size_t{11});
        QCOMPARE(gather->display.minimum, 0.0);
        QCOMPARE(gather->display.maximum, 1234.5);
        // 7407 / 11, about 673.36. Letting in the zero reading at -11 seconds would make it 7407 /
        // 12, or 617.25.
        QCOMPARE(gather->display.mean, 1234.5 * 6 / 11);
        // The population form, dividing by n: with 6 of 11 readings at the top value the deviation
        // is 1234.5 * sqrt(6/11 * 5/11), about 614.69. Dividing by n - 1 would give a larger
        // figure and fail.
        QCOMPARE(gather->display.standardDeviation, 1234.5 * std::sqrt(30.0) / 11);
        QCOMPARE(gather->adToto.count, std::size_t{11});
        // The largest unsigned 32-bit value. It would come out as -1 if read as signed, and the
        // sum of six of them no longer fits in 32 bits, so the mean below also catches a sum kept
        // too narrow.
        QCOMPARE(gather->adToto.maximum, 4294967295.0);
        QCOMPARE(gather->adToto.mean, 4294967295.0 * 6 / 11);
    }

    void aGatherBeforeAnyReplyHasNoReadings() {
        CalibrationRecord record;
        record.commandEnded(gatherOf(1));
        // The gather entry exists even with no readings, so a caller must look at the count before
        // using the mean or the extremes.
        QCOMPARE(record.commands().front().gather->display.count, std::size_t{0});
    }

    void theRangeGatheredNamesTheCorrectionValuesFromThenOn_data() {
        QTest::addColumn<WriteAnswer>("answer");
        QTest::addColumn<std::optional<int>>("range");
        QTest::newRow("accepted") << WriteAnswer::Accepted << std::optional<int>(4);
        // An unanswered gather is treated like an accepted one, since the request may have been
        // carried out with only its answer lost. A refused or unsent one leaves the range as it
        // was, here unknown.
        QTest::newRow("no answer: it may have gathered")
            << WriteAnswer::NoAnswer << std::optional<int>(4);
        QTest::newRow("refused: the range stays unknown")
            << WriteAnswer::Refused << std::optional<int>();
        QTest::newRow("not sent") << WriteAnswer::NotSent << std::optional<int>();
    }
    void theRangeGatheredNamesTheCorrectionValuesFromThenOn() {
        QFETCH(WriteAnswer, answer);
        QFETCH(std::optional<int>, range);
        CalibrationRecord record;
        feedReplies(record, {A});
        record.commandEnded(gatherOf(4, moment(1500), answer));
        // Observed at 2500 ms, after the gather, so this reading takes the new range while the one
        // at 1000 ms stays without one.
        feedReplies(record, {B}, 1500);
        record.commandEnded(correctionSaveOf(InReplyB.corrections, moment(3000)));

        QVERIFY(!record.asFound()->correctionRange);
        QCOMPARE(record.asLeft()->correctionRange, range);
        // The gather's own entry keeps the range that was asked for, even when it was refused or
        // never sent; only the range attached to readings and later saves depends on the answer.
        QCOMPARE(record.commands()[0].gather->range, 4);
        QCOMPARE(record.commands()[1].correctionRange, range);
    }
};

} // namespace tirno::testing

// Runs under a QCoreApplication, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(tirno::testing::CalibrationRecordTest)
#include "calibration_record_test.moc"
