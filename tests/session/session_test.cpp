#include "fixtures/libmodbus_replies.h"
#include "session/panel_session.h"
#include "session/port_messages.h"
#include "support/fake_comm_facility.h"
#include "support/fake_poll_timer.h"
#include "support/fixed_clock.h"
#include "support/recording_message_sink.h"
#include "support/recording_panel_view.h"

#include <QtTest>
#include <algorithm>

namespace tirno::testing {
namespace {

// Requests and replies from the instrument documentation or written by libmodbus.
const QString PollAt255 = QStringLiteral("FF 03 00 14 00 32 91 C5");
const QString PollAt0 = QStringLiteral("00 03 00 14 00 32 85 CA");
const QString ClearAt255 = QStringLiteral("FF 06 00 0A 00 0B FD D1");
const QString Time = QStringLiteral("Time=2026-12-22T09:30:15");

// Records the session's notes on the line.
struct RecordingTraffic final : TrafficObserver {
    void observe(const TrafficEvent& event) override { kinds.push_back(event.kind); }
    std::vector<TrafficKind> kinds;
    qsizetype count(TrafficKind kind) const { return std::count(kinds.begin(), kinds.end(), kind); }
};

struct Session {
    FakeCommFacility comm;
    FakePollTimer timer;
    RecordingPanelView view;
    RecordingMessageSink messages;
    FixedClock clock;
    PanelSession session{comm, timer, view, messages, clock};

    // Whether a range box is ticked, as the window would read it at each event.
    bool rangeTicked = false;

    Session() {
        session.startUp({QStringLiteral("/dev/ttyS0"), QStringLiteral("9600,N,8,1")});
        QObject::connect(&comm, &CommFacility::onComm, [this] { session.receive(rangeTicked); });
    }

    // "Begain" at the defaults, then forget what it logged.
    void begin() {
        session.begin({QStringLiteral("/dev/ttyS0"), QStringLiteral("9600,N,8,1")},
                      QStringLiteral("255"));
        forget();
    }
    void forget() {
        comm.log.clear();
        timer.log.clear();
        view.log.clear();
    }
    void deliver(const QString& hex) { comm.deliver(bytesOfHex(hex)); }
};

} // namespace

class SessionTests : public QObject {
    Q_OBJECT
private slots:
    void beginOpensPollsOnceAndInvertsTheTimer() {
        Session s;
        s.comm.log.clear();
        s.session.begin({"/dev/ttyUSB0", "19200,E,8,1"}, "255");
        QCOMPARE(s.comm.log,
                 QStringList({"CommPort=/dev/ttyUSB0", "Settings=19200,E,8,1", "InputMode=binary",
                              "InputLen=200", "InBufferCount=0", "OutBufferCount=0",
                              "RThreshold=105", "InBufferSize=1024", "OutBufferSize=1024",
                              "PortOpen=true", "Output=" + PollAt255}));
        QVERIFY(s.timer.active);
        // Begain's own poll is neither counted nor lit.
        QVERIFY(s.view.log.isEmpty());
        QCOMPARE(s.session.counters().OutCount, 0);

        s.session.begin({"/dev/ttyUSB0", "19200,E,8,1"}, "255");
        QCOMPARE(s.messages.messages, QStringList({PortAlreadyOpenMessage}));
        QVERIFY(s.timer.active);
    }

    void tick_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("delay");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("outputs");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("interval");

        const QStringList polled{"Lamp=red", "Out=1", Time};
        QTest::newRow("an open port is polled, counted and lit red")
            << true << "1000"
            << "255" << QStringList{PollAt255} << polled << 1000;
        QTest::newRow("a closed port only shows the time")
            << false << "1000"
            << "255" << QStringList{} << QStringList{Time} << 1000;
        QTest::newRow("Delay 250 sets the interval")
            << true << "250"
            << "255" << QStringList{PollAt255} << polled << 250;
        QTest::newRow("Delay 0 keeps the interval")
            << true << "0"
            << "255" << QStringList{PollAt255} << polled << 1000;
        QTest::newRow("Delay 70000 keeps the interval")
            << true << "70000"
            << "255" << QStringList{PollAt255} << polled << 1000;
        QTest::newRow("Address abc polls address 0")
            << true << "1000"
            << "abc" << QStringList{PollAt0} << polled << 1000;
        QTest::newRow("Address 256 sends nothing and leaves lamp and Out")
            << true << "1000"
            << "256" << QStringList{} << QStringList{Time} << 1000;
    }
    void tick() {
        QFETCH(bool, open);
        QFETCH(QString, delay);
        QFETCH(QString, address);
        Session s;
        if (open) {
            s.begin();
        }
        s.session.tick(delay, address);
        QTEST(s.comm.outputs(), "outputs");
        QTEST(s.view.log, "shown");
        QTEST(s.timer.ms, "interval");
    }

    void receive_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("rangeTicked");
        QTest::addColumn<QStringList>("shown");

        const auto echoAhead = ClearAt255 + ' ' + fixtures::ReplyA;
        QTest::newRow("a reply is counted, lit green, shown, and refills the settings")
            << QString(fixtures::ReplyA) << false
            << QStringList{"In=1", "Lamp=green", "Reading 1234.5", "Settings 3 1 1000 7"};
        QTest::newRow("with a range ticked it refills the correction values too")
            << QString(fixtures::ReplyA) << true
            << QStringList{"In=1", "Lamp=green", "Reading 1234.5", "Corrections 11 12 13 14 15 16",
                           "Settings 3 1 1000 7"};
        QTest::newRow("a write answer ahead of the reply loses both")
            << echoAhead << false << QStringList{};
        QTest::newRow("a poll request passes the reply test but is too short to show")
            << QStringLiteral("01 03 00 14 00 32 84 1B") << false << QStringList{};
        QTest::newRow("an exception reply is dropped")
            << QStringLiteral("01 83 02 C0 F1") << false << QStringList{};
    }
    void receive() {
        QFETCH(QString, input);
        QFETCH(bool, rangeTicked);
        Session s;
        s.begin();
        s.rangeTicked = rangeTicked;
        s.comm.waiting = bytesOfHex(input);
        s.comm.raise(CommEvent::Receive);
        QTEST(s.view.log, "shown");
        QCOMPARE(s.session.counters().InCount, s.view.log.isEmpty() ? 0 : 1);
        // Whatever the input, every byte still waiting is discarded afterwards.
        QCOMPARE(s.comm.log.last(), "InBufferCount=0");
    }

    void eachRefreshIsAppliedOnceUntilArmedAgain() {
        Session s;
        s.begin();
        s.rangeTicked = true;
        for (int reply = 0; reply < 2; ++reply) {
            s.deliver(fixtures::ReplyA);
        }
        QCOMPARE(s.view.log.filter("Settings").size(), 1);
        QCOMPARE(s.view.log.filter("Corrections").size(), 1);

        s.session.reset();
        QVERIFY(s.session.refreshFlags().SettingsRefreshPending);
        QVERIFY(!s.session.refreshFlags().CorrectionRefreshPending);
        QCOMPARE(s.session.counters().InCount, 0);
    }

    void theCorrectionRefreshWaitsForATickedRange() {
        Session s;
        s.begin();
        s.deliver(fixtures::ReplyA);
        QVERIFY(s.session.refreshFlags().CorrectionRefreshPending);
        s.rangeTicked = true;
        s.deliver(fixtures::ReplyA);
        QVERIFY(!s.session.refreshFlags().CorrectionRefreshPending);
    }

    void writes_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<bool>("settingsArmed");
        QTest::addColumn<bool>("correctionArmed");

        QTest::newRow("CLEAR") << "clear" << QStringList{ClearAt255} << false << false;
        QTest::newRow("gather with R_5 ticked")
            << "gather R_5" << QStringList{"FF 06 00 0A 00 2C BD CB"} << false << true;
        QTest::newRow("SAVE_ALL") << "save all" << QStringList{"FF 06 00 0A 00 42 3C 27"} << true
                                  << false;
        QTest::newRow("settings SAVE at address 1")
            << "save settings"
            << QStringList{"01 06 00 05 03 E8 99 75", "01 06 00 06 00 00 69 CB",
                           "01 06 00 07 00 03 78 0A", "01 06 00 08 00 01 C9 C8",
                           "01 06 00 0A 00 42 29 F9"}
            << true << false;
    }
    void writes() {
        QFETCH(QString, command);
        Session s;
        s.begin();
        s.timer.active = false;
        s.timer.log.clear();
        // A reply with a range ticked disarms both refreshes.
        s.rangeTicked = true;
        s.deliver(fixtures::ReplyA);
        s.comm.log.clear();

        if (command == "clear") {
            s.session.tuningClear("255");
        } else if (command == "gather R_5") {
            s.session.gather({false, false, false, false, true}, "255");
        } else if (command == "save all") {
            s.session.saveAll("255");
        } else if (command == "save settings") {
            s.session.saveSettings({"1000", "0", "3", "1"}, "1");
        }
        QTEST(s.comm.outputs(), "frames");
        // The receive buffer is emptied before each frame, nothing else between them.
        QStringList expectedLog;
        for (const auto& frame : s.comm.outputs()) {
            expectedLog << "InBufferCount=0"
                        << "Output=" + frame;
        }
        QCOMPARE(s.comm.log, expectedLog);
        QTEST(s.session.refreshFlags().SettingsRefreshPending, "settingsArmed");
        QTEST(s.session.refreshFlags().CorrectionRefreshPending, "correctionArmed");
        QCOMPARE(s.timer.log, QStringList({"stop", "start"}));
        QVERIFY(s.messages.messages.isEmpty());
    }

    void refusedWrites_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("message");

        QTest::newRow("a closed port") << false << "clear" << PortNotOpenMessage;
        QTest::newRow("DS_L above 65535") << true << "save settings 70000"
                                          << "DS_L";
        QTest::newRow("an Address above 255") << true << "clear at 256"
                                              << "Address";
        QTest::newRow("gather with no range ticked") << true << "gather"
                                                     << "R_1";
    }
    void refusedWrites() {
        QFETCH(bool, open);
        QFETCH(QString, command);
        QFETCH(QString, message);
        Session s;
        if (open) {
            s.begin();
        }
        s.forget();
        const bool timerBefore = s.timer.active;
        if (command == "clear") {
            s.session.tuningClear("255");
        } else if (command == "save settings 70000") {
            s.session.saveSettings({"1000", "70000", "3", "1"}, "1");
        } else if (command == "clear at 256") {
            s.session.tuningClear("256");
        } else if (command == "gather") {
            s.session.gather({}, "255");
        } else if (command == "clear at abc") {
            s.session.tuningClear("abc");
        } else if (command == "clear at empty") {
            s.session.tuningClear("");
        }
        QVERIFY(s.comm.outputs().isEmpty());
        QCOMPARE(s.messages.messages.size(), 1);
        QVERIFY2(s.messages.messages[0].contains(message), qPrintable(s.messages.messages[0]));
        QVERIFY(s.timer.log.isEmpty());
        QCOMPARE(s.timer.active, timerBefore);
    }

    // The instrument may hold part of the command: the technician is told so once, also
    // when the facility reports the lost port afterwards. Polling stops with the port.
    void aWriteMeetingAFailedPortStopsThereAndIsToldOnce() {
        Session s;
        s.begin();
        s.session.reset();
        s.comm.failOutputAfter(2);
        s.session.saveSettings({"1000", "0", "3", "1"}, "1");
        QCOMPARE(s.comm.outputs().size(), 2);
        QVERIFY(!s.comm.portOpen());
        QCOMPARE(s.messages.messages.size(), 1);
        QVERIFY(s.messages.messages[0].contains("part of the command"));
        QCOMPARE(s.timer.log, QStringList({"stop", "stop"}));
        QCOMPARE(s.view.log, QStringList({"Lamp=idle", "Lost /dev/ttyS0"}));

        s.comm.raise(CommEvent::PortLost);
        QCOMPARE(s.messages.messages.size(), 1);
    }

    void anExplicitZeroAddressStillBroadcasts() {
        Session s;
        s.begin();
        s.session.tuningClear("0");
        QCOMPARE(s.comm.outputs().size(), 1);
        QVERIFY(s.comm.outputs()[0].startsWith("00 06 00 0A 00 0B"));
        QVERIFY(s.messages.messages.isEmpty());
    }

    // On a line with time (here 1 ms a character: one poll cycle is about 125 ms) a tick
    // never sends while the previous poll's reply can still be on the line.
    void aTickWaitsForTheReplyOrTheLineTime() {
        Session s;
        RecordingTraffic traffic;
        s.session.setTrafficObserver(&traffic);
        s.comm.characterMs = 1.0;
        s.begin();
        s.session.tick("10", "255");
        QVERIFY(s.comm.outputs().isEmpty());
        QCOMPARE(traffic.count(TrafficKind::PollDelayed), 1);
        QTRY_COMPARE_WITH_TIMEOUT(s.comm.outputs(), QStringList{PollAt255}, 1000);
        QCOMPARE(s.session.counters().OutCount, 1);

        // A reply frees the line at once: the held poll goes out behind it.
        s.comm.log.clear();
        s.session.tick("10", "255");
        QVERIFY(s.comm.outputs().isEmpty());
        s.deliver(fixtures::ReplyA);
        QCOMPARE(s.comm.outputs(), QStringList{PollAt255});
        QCOMPARE(s.session.counters().InCount, 1);
    }

    // Each write of a command after the first waits for the previous one's line time, so
    // that an RTU instrument sees each frame end in silence; what follows the last one is as
    // on a line without time.
    void writesAreSpacedByTheirLineTime() {
        Session s;
        s.comm.characterMs = 1.0;
        s.begin();
        s.rangeTicked = true;
        s.deliver(fixtures::ReplyA); // disarms both refreshes
        s.comm.log.clear();
        QElapsedTimer clock;
        clock.start();
        s.session.saveSettings({"1000", "0", "3", "1"}, "1");
        QCOMPARE(s.comm.outputs().size(), 1);
        QVERIFY(!s.timer.active);
        QTRY_COMPARE_WITH_TIMEOUT(s.comm.outputs().size(), 5, 2000);
        // Four gaps of one write and its echo: 16 characters and two silences, and a margin.
        QVERIFY(clock.elapsed() >= 4 * 23);
        QCOMPARE(s.comm.outputs().last(), "01 06 00 0A 00 42 29 F9");
        QVERIFY(s.session.refreshFlags().SettingsRefreshPending);
        QVERIFY(s.timer.active);
    }

    // One request outstanding: a command clicked while a poll's reply is on the line waits
    // for that reply, then goes out at once.
    void aWriteWaitsForThePollReplyInFlight() {
        Session s;
        s.comm.characterMs = 1.0;
        s.begin();
        s.session.tuningClear("255");
        QVERIFY(s.comm.outputs().isEmpty());
        s.deliver(fixtures::ReplyA);
        QCOMPARE(s.comm.outputs(), QStringList{ClearAt255});
    }

    // A command clicked while another is going out follows it, and polling stays off until
    // both are out: no poll lands between their writes.
    void aQueuedCommandKeepsPollingOffUntilItIsOut() {
        Session s;
        s.comm.characterMs = 1.0;
        s.begin();
        s.deliver(fixtures::ReplyA);
        s.comm.log.clear();
        s.timer.log.clear();
        s.session.saveSettings({"1000", "0", "3", "1"}, "1");
        s.session.tuningReset("1");
        s.session.tick("1", "1");
        QTRY_COMPARE_WITH_TIMEOUT(s.comm.outputs().size(), 6, 2000);
        QCOMPARE(s.comm.outputs().filter(" 03 00 14 00 32 ").size(), 0);
        QCOMPARE(s.comm.outputs().last(),
                 "01 06 00 0A 00 0C A9 CD"); // RESET, as libmodbus writes it
        QCOMPARE(s.timer.log.filter("start"), QStringList{"start"});
        QCOMPARE(s.timer.log.last(), "start");
    }

    // Closed while a command is going out, the rest of it never goes out, not even after a
    // reopen to another address; the technician is told, and polling is on as after any
    // command.
    void closingDuringACommandDropsTheRestOfIt() {
        Session s;
        s.comm.characterMs = 1.0;
        s.begin();
        s.deliver(fixtures::ReplyA);
        s.comm.log.clear();
        s.session.saveSettings({"1000", "0", "3", "1"}, "1");
        QCOMPARE(s.comm.outputs().size(), 1);
        s.session.toggleOpen();
        QCOMPARE(s.messages.messages.size(), 1);
        QVERIFY(s.messages.messages[0].contains("only part of the command"));
        QVERIFY(s.timer.active);
        s.session.toggleOpen();
        QTest::qWait(200);
        QCOMPARE(s.comm.outputs().size(), 1);
        QVERIFY(!s.session.portLost());
    }

    // The adapter pulled while a paced command is going out: the loss message is the one
    // that says the instrument may hold part of the command.
    void aLossDuringACommandSaysItMayBeIncomplete() {
        Session s;
        s.comm.characterMs = 1.0;
        s.begin();
        s.deliver(fixtures::ReplyA);
        s.session.saveSettings({"1000", "0", "3", "1"}, "1");
        s.comm.raise(CommEvent::PortLost);
        QCOMPARE(s.messages.messages.size(), 1);
        QVERIFY(s.messages.messages[0].contains("only part of the command"));
    }

    void aTickAfterAnUnansweredPollNotesNoReply() {
        Session s;
        RecordingTraffic traffic;
        s.session.setTrafficObserver(&traffic);
        s.begin();
        s.session.tick("1000", "255");
        QCOMPARE(traffic.count(TrafficKind::NoReply), 0);
        s.session.tick("1000", "255");
        QCOMPARE(traffic.count(TrafficKind::NoReply), 1);
        s.deliver(fixtures::ReplyA);
        s.session.tick("1000", "255");
        QCOMPARE(traffic.count(TrafficKind::NoReply), 1);
    }

    void theEchoModeReachesTheFacility() {
        Session s;
        QCOMPARE(s.comm.echoMode, EchoMode::Auto);
        s.session.setEchoMode(EchoMode::On);
        s.begin();
        QCOMPARE(s.comm.echoMode, EchoMode::On);
    }

    // The adapter pulled and put back: polling resumes by itself with the same settings.
    void aLostDeviceThatReturnsIsReopenedAndPolledAgain() {
        Session s;
        s.begin();
        QVERIFY(s.timer.active);
        s.comm.present = false;
        s.comm.raise(CommEvent::PortLost);
        QVERIFY(!s.timer.active);
        QVERIFY(s.session.portLost());
        QTest::qWait(2 * PortWatch::CheckIntervalMs);
        QVERIFY(!s.comm.portOpen());
        s.comm.present = true;
        QTRY_VERIFY_WITH_TIMEOUT(s.comm.portOpen(), 2000);
        QVERIFY(s.timer.active);
        QVERIFY(!s.session.portLost());
        QCOMPARE(s.view.log, QStringList({"Lamp=idle", "Lost /dev/ttyS0", "Back"}));
        QCOMPARE(s.messages.messages.size(), 1);
    }

    // A device that never went away failed for another reason; reopening it in a loop
    // would only flap. The technician reopens it.
    void aLostDeviceThatStaysIsNotReopenedByItself() {
        Session s;
        s.begin();
        s.comm.raise(CommEvent::PortLost);
        QTest::qWait(3 * PortWatch::CheckIntervalMs);
        QVERIFY(!s.comm.portOpen());
        QCOMPARE(s.comm.log.filter("PortOpen=true").size(), 0);
    }

    void aLostPortIsToldOnceEachTimeItWasOpen() {
        Session s;
        s.begin();
        for (int event = 0; event < 2; ++event) {
            s.comm.raise(CommEvent::PortLost);
        }
        QCOMPARE(s.messages.messages.size(), 1);
        QVERIFY(s.messages.messages[0].contains("/dev/ttyS0"));

        s.session.toggleOpen();
        QVERIFY(s.comm.portOpen());
        s.comm.raise(CommEvent::PortLost);
        QCOMPARE(s.messages.messages.size(), 2);
    }
};

} // namespace tirno::testing

QTEST_GUILESS_MAIN(tirno::testing::SessionTests)
#include "session_test.moc"
