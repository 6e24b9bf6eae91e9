#include "panel_fixture.h"

#include <QLocale>
#include <chrono>
#include <thread>

namespace tirno::testing {

class PollCycleTests : public QObject {
    Q_OBJECT
private slots:
    // The time texts below are US English ones, whatever the machine's locale.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void aTickPollsCountsLightsRedAndShowsTheTime() {
        PanelFixture f;
        f.openPort();
        f.window.timer1Timer();
        QCOMPARE(f.comm.log, QStringList({"Output=" + PollAt255}));
        QCOMPARE(f.window.counters().OutCount, 1);
        QCOMPARE(f.c.Text35->text(), "1");
        QCOMPARE(f.c.Shape4->fill(), LampRed);
        QCOMPARE(f.c.Text25->text(), QLocale().toString(f.clock.time, QLocale::ShortFormat));
    }

    void theIntervalComesFromDelayAtEachTick() {
        struct Case {
            QString delay;
            int interval;
        };
        const QList<Case> cases = {
            {"1000", 1000},
            {"250", 250},
            {"99.5", 100},
            {"100.5", 100},
            {"1", 1},
            {"65535", 65535},
            {" 40ms", 40},
            // Outside the timer's 1..65535 ms the interval stays as it was (here 1000).
            {"", 1000},
            {"0", 1000},
            {"-5", 1000},
            {"65536", 1000},
            {"1e400", 1000},
            {"abc", 1000},
            {"0.4", 1000},
        };
        for (const auto& c : cases) {
            PanelFixture f;
            f.type(f.c.Text30, c.delay);
            f.window.timer1Timer();
            QCOMPARE(f.window.pollTimer().interval(), c.interval);
        }
    }

    // Re-setting the same interval would restart the running timer from the tick, so every
    // period would grow by however late the tick came.
    void aTickWithAnUnchangedDelayLeavesTheRunningTimerOnItsPeriod() {
        PanelFixture f;
        f.openPort();
        QVERIFY(f.window.pollTimer().isActive());
        QCOMPARE(f.window.pollTimer().interval(), 1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        f.window.timer1Timer();
        QVERIFY(f.window.pollTimer().remainingTime() <= 960);

        f.type(f.c.Text30, "250");
        f.window.timer1Timer();
        QCOMPARE(f.window.pollTimer().interval(), 250);
        QVERIFY(f.window.pollTimer().remainingTime() > 200);
    }

    void theAddressIsReadAtEachTick() {
        PanelFixture f;
        f.openPort();
        f.type(f.c.Text17, "1");
        f.window.timer1Timer();
        f.type(f.c.Text17, "0.5"); // ties go to the even neighbour: 0
        f.window.timer1Timer();
        f.type(f.c.Text17, "1.5");
        f.window.timer1Timer();
        // The frames for addresses 0 and 2 as libmodbus writes them.
        QCOMPARE(f.comm.outputs(),
                 QStringList({PollAt1, "00 03 00 14 00 32 85 CA", "02 03 00 14 00 32 84 28"}));
    }

    void anAddressOutsideAByteSendsNothing() {
        for (const QString address : {"256", "-1", "1e400", "255.5"}) {
            PanelFixture f;
            f.openPort();
            f.type(f.c.Text17, address);
            f.window.timer1Timer();
            QVERIFY2(f.comm.outputs().isEmpty(), qPrintable(address));
            QCOMPARE(f.window.counters().OutCount, 0);
            QVERIFY(f.messages.messages.isEmpty());
            QVERIFY(!f.c.Text25->text().isEmpty());
        }
    }

    void aTickOnAClosedPortOnlySetsIntervalAndClock() {
        PanelFixture f;
        f.openPort();
        f.window.timer1Timer();
        f.click(f.c.Command3);
        f.comm.log.clear();
        f.type(f.c.Text30, "250");
        f.clock.time = f.clock.time.addSecs(5);
        f.window.timer1Timer();
        QVERIFY(f.comm.log.isEmpty());
        QCOMPARE(f.window.counters().OutCount, 1);
        QCOMPARE(f.c.Shape4->fill(), LampRed);
        QCOMPARE(f.window.pollTimer().interval(), 250);
        QCOMPARE(f.c.Text25->text(), QLocale().toString(f.clock.time, QLocale::ShortFormat));
    }

    void aValidReplyIsCountedLitGreenShownAndTheBufferEmptied() {
        PanelFixture f;
        f.openPort();
        f.window.timer1Timer();
        f.comm.log.clear();
        f.deliver(fixtures::ReplyA);
        QCOMPARE(f.comm.log.size(), 2);
        QVERIFY(f.comm.log[0].startsWith("Input=01 03 64"));
        QCOMPARE(f.comm.log[1], "InBufferCount=0");
        QCOMPARE(f.window.counters().InCount, 1);
        QCOMPARE(f.c.Text36->text(), "1");
        QCOMPARE(f.c.Shape4->fill(), LampGreen);
        QCOMPARE(f.c.Text1->text(), "1234.5");
    }

    void theReplyToBegainIsCountedBeforeAnyTick() {
        PanelFixture f;
        f.openPort();
        f.deliver(fixtures::ReplyA);
        QCOMPARE(f.c.Text36->text(), "1");
        QCOMPARE(f.c.Text35->text(), "0");
    }

    void rejectedInputsChangeNothingAndAreDiscardedWhole() {
        auto badCrc = QString(fixtures::ReplyA);
        badCrc.replace(badCrc.size() - 2, 2, "87");
        auto exception = QString(fixtures::ReplyA);
        exception.replace(3, 2, "83");
        struct Case {
            const char* name;
            QString input;
        };
        const QList<Case> cases = {
            {"wrong CRC", badCrc},
            {"function 0x83 with the reply's bytes", exception},
            {"write echo ahead of a reply", "FF 06 00 0A 00 0B FD D1 " + QString(fixtures::ReplyA)},
            {"5-byte exception ahead of a reply", "01 83 02 C0 F1 " + QString(fixtures::ReplyA)},
            {"two replies together", QString(fixtures::ReplyA) + " " + fixtures::ReplyB},
        };
        for (const auto& c : cases) {
            PanelFixture f;
            f.openPort();
            f.window.timer1Timer();
            f.comm.deliver(bytesOfHex(c.input));
            // What follows a short frame follows no request: its end is found by silence.
            QTRY_VERIFY2(f.comm.waiting().empty() && f.comm.line().mayTalk(), c.name);
            QCOMPARE(f.window.counters().InCount, 0);
            QCOMPARE(f.c.Text36->text(), "0");
            QCOMPARE(f.c.Shape4->fill(), LampRed);
            QCOMPARE(f.c.Text1->text(), "0");
            QVERIFY(f.window.refreshFlags().SettingsRefreshPending);
            f.window.timer1Timer();
            f.deliver(fixtures::ReplyA); // the next clean reply is taken
            QCOMPARE(f.window.counters().InCount, 1);
        }
    }

    void inputIsTakenAtMost200BytesAtATime() {
        PanelFixture f;
        f.openPort();
        // A reply from slave 1 while the poll asked 255 is still accepted.
        f.comm.deliver(bytesOfHex(QString(fixtures::ReplyA) + " " + fixtures::ReplyB));
        QVERIFY(f.comm.log[0].startsWith("Input="));
        QCOMPARE(f.comm.log[0].split(' ').size(), 200);
        QVERIFY(f.comm.waiting().empty());
        QCOMPARE(f.window.counters().InCount, 0);
    }

    void anAcceptedInputTooShortToDecodeIsDropped() {
        // Function 3 and a right CRC, but only 8 bytes: the write-request layout of a poll.
        PanelFixture f;
        f.openPort();
        f.comm.deliver(bytesOfHex(PollAt1));
        f.comm.raise(CommEvent::Receive);
        QCOMPARE(f.window.counters().InCount, 0);
        QCOMPARE(f.c.Text36->text(), "0");
        QVERIFY(f.comm.waiting().empty());
    }

    void otherEventsDiscardWhatWaits() {
        PanelFixture f;
        f.openPort();
        f.deliver("01 03 64 00 00");
        f.comm.raise(CommEvent::ReceiveOverflow);
        QVERIFY(f.comm.waiting().empty());
        QCOMPARE(f.comm.log.filter("Input").size(), 0);
        QVERIFY(f.messages.messages.isEmpty());
    }

    // The Time field holds the whole date and time in every locale: the locale's own short
    // form where it fits, a shorter form of it where it does not (the C locale's names the
    // month and adds the seconds).
    void theTimeFitsItsFieldInEveryLocale_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<bool>("ownFormFits");
        QTest::newRow("C") << QLocale::c() << false;
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << true;
        QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom) << true;
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << true;
        QTest::newRow("zh_CN") << QLocale(QLocale::Chinese, QLocale::China) << true;
        QTest::newRow("ja_JP") << QLocale(QLocale::Japanese, QLocale::Japan) << true;
        QTest::newRow("fr_FR") << QLocale(QLocale::French, QLocale::France) << true;
        QTest::newRow("ru_RU") << QLocale(QLocale::Russian, QLocale::Russia) << true;
    }
    void theTimeFitsItsFieldInEveryLocale() {
        QFETCH(QLocale, locale);
        QFETCH(bool, ownFormFits);
        QLocale::setDefault(locale);
        PanelFixture f;
        f.clock.time = QDateTime(QDate(2026, 9, 28), QTime(23, 58, 58));
        f.window.timer1Timer();
        const QString shown = f.c.Text25->text();
        const int textWidth = QFontMetrics(f.c.Text25->font()).horizontalAdvance(shown);
        QVERIFY2(textWidth <= f.c.Text25->width() - 8, qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("58")), qPrintable(shown)); // the minutes
        if (ownFormFits) {
            QCOMPARE(shown, locale.toString(f.clock.time, QLocale::ShortFormat));
        }
    }

    // A lost port stops polling and shows nothing live: the lamp leaves green, the title says
    // which device was lost. One click of "Begain" then opens and polls again.
    void aLostPortIsToldOnceAndCanBeReopened() {
        PanelFixture f;
        f.openPort();
        f.deliver(fixtures::ReplyZero);
        QCOMPARE(f.c.Shape4->fill(), LampGreen);
        f.comm.raise(CommEvent::PortLost);
        f.comm.raise(CommEvent::PortLost);
        QCOMPARE(f.messages.messages.size(), 1);
        QVERIFY(f.messages.messages[0].contains(f.ports.deviceFor(1)));
        QVERIFY(!f.comm.portOpen());
        QVERIFY(!f.window.pollTimer().isActive());
        QVERIFY(f.c.Shape4->fill() != LampGreen);
        QCOMPARE(f.window.windowTitle(), "TIRNO - " + f.ports.deviceFor(1) + " lost");
        f.window.timer1Timer();
        QVERIFY(f.comm.outputs().isEmpty());

        f.click(f.c.Command2);
        QVERIFY(f.comm.portOpen());
        QVERIFY(f.window.pollTimer().isActive());
        QCOMPARE(f.window.windowTitle(), "TIRNO");
        f.comm.log.clear();
        f.window.timer1Timer();
        QCOMPARE(f.comm.outputs(), QStringList({PollAt255}));
        f.comm.raise(CommEvent::PortLost); // a second loss after reopening is told again
        QCOMPARE(f.messages.messages.size(), 2);
    }
};

} // namespace tirno::testing

QTEST_MAIN(tirno::testing::PollCycleTests)
#include "poll_cycle_test.moc"
