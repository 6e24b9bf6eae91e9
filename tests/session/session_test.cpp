#include "fixtures/libmodbus_replies.h"
#include "session/panel_session.h"
#include "session/port_messages.h"
#include "support/fake_comm_facility.h"
#include "support/fake_poll_timer.h"
#include "support/fake_timer_source.h"
#include "support/fixed_clock.h"
#include "support/recording_commands.h"
#include "support/recording_message_sink.h"
#include "support/recording_panel_view.h"
#include "support/virtual_instrument.h"
#include "support/virtual_poll_timer.h"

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
    void observe(const TrafficEvent& event) override {
        kinds.push_back(event.kind);
        rejected += event.kind == TrafficKind::Received && !event.verdict.reading ? 1 : 0;
    }
    std::vector<TrafficKind> kinds;
    int rejected = 0;
    qsizetype count(TrafficKind kind) const { return std::count(kinds.begin(), kinds.end(), kind); }
};

// The session on virtual time: nothing happens between events unless the test moves the
// clock on, and then every timer due fires in order.
struct Session {
    FakeTimerSource timers;
    FakeCommFacility comm{timers};
    FakePollTimer timer;
    RecordingPanelView view;
    RecordingMessageSink messages;
    FixedClock clock;
    PanelSession session{comm, timer, view, messages, clock, timers};

    Session() { session.startUp({QStringLiteral("/dev/ttyS0"), QStringLiteral("9600,N,8,1")}); }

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
    // Hands `hex` over as an adapter does: pieces of `size` bytes, `gapMs` apart.
    void deliverInPieces(const QString& hex, std::size_t size, int gapMs) {
        const auto bytes = bytesOfHex(hex);
        for (std::size_t at = 0; at < bytes.size(); at += size) {
            const auto end = std::min(bytes.size(), at + size);
            comm.deliver(std::vector<std::uint8_t>(bytes.begin() + static_cast<long>(at),
                                                   bytes.begin() + static_cast<long>(end)));
            timers.advance(gapMs);
        }
    }
    // The poll timer's tick as the window forwards it.
    void tick(const QString& delay = QStringLiteral("1000")) {
        session.tick(delay, QStringLiteral("255"));
    }
};

// The session polling a virtual instrument on a 9600-baud line on virtual time: Timer1 ticks
// by itself, as the window's does, and the instrument answers every request it hears.
struct LineSession {
    static constexpr double CharacterMs9600 = 10.0 / 9.6;
    FakeTimerSource timers;
    FakeCommFacility comm{timers};
    VirtualPollTimer timer{timers, [this] { session.tick(delay, QStringLiteral("255")); }};
    RecordingPanelView view;
    RecordingMessageSink messages;
    FixedClock clock;
    PanelSession session{comm, timer, view, messages, clock, timers};
    VirtualInstrument instrument{comm, timers};
    QString delay = QStringLiteral("300");

    // `turnaroundMs`: the instrument's, from the first request on.
    explicit LineSession(int turnaroundMs = 0) {
        comm.setCharacterTime(CharacterMs9600);
        instrument.setTurnaroundMs(turnaroundMs);
        instrument.setPollReply(bytesOfHex(fixtures::ReplyA));
        session.startUp({QStringLiteral("/dev/ttyS0"), QStringLiteral("9600,N,8,1")});
        session.begin({QStringLiteral("/dev/ttyS0"), QStringLiteral("9600,N,8,1")},
                      QStringLiteral("255"));
    }
    std::int64_t out() const { return session.counters().OutCount; }
    std::int64_t in() const { return session.counters().InCount; }

    // Each write command as its button sends it at address 255.
    void click(const QString& command) {
        const QString at = QStringLiteral("255");
        if (command == "CLEAR") {
            session.tuningClear(at);
        } else if (command == "RESET") {
            session.tuningReset(at);
        } else if (command == "settings SAVE") {
            session.saveSettings({"1000", "0", "3", "1"}, at);
        } else if (command == "gather") {
            session.gather({false, true, false, false, false}, at);
        } else if (command == "correction SAVE") {
            session.saveCorrection({"1", "2", "3", "4", "5", "6"}, at);
        } else if (command == "SAVE_ALL") {
            session.saveAll(at);
        }
    }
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
        QCOMPARE(s.messages.messages, QStringList({portAlreadyOpenMessage()}));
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

    // The facility raises Receive for a frame that ends with 105 bytes waiting; shorter
    // inputs are raised here as an emptied buffer between event and handling would leave.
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
        s.view.rangeTicked = rangeTicked;
        s.deliver(input);
        if (s.comm.log.filter("Input=").isEmpty()) {
            s.comm.raise(CommEvent::Receive);
        }
        QTEST(s.view.log, "shown");
        QCOMPARE(s.session.counters().InCount, s.view.log.isEmpty() ? 0 : 1);
        // Whatever the input, every byte still waiting is discarded afterwards.
        QCOMPARE(s.comm.log.last(), "InBufferCount=0");
    }

    void eachRefreshIsAppliedOnceUntilArmedAgain() {
        Session s;
        s.begin();
        s.view.rangeTicked = true;
        for (int reply = 0; reply < 2; ++reply) {
            s.tick();
            s.deliver(fixtures::ReplyA);
        }
        QCOMPARE(s.session.counters().InCount, 2);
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
        s.view.rangeTicked = true;
        s.tick();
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
        s.view.rangeTicked = true;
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

        QTest::newRow("a closed port") << false << "clear" << portNotOpenMessage();
        QTest::newRow("DS_L above 65535") << true << "save settings 70000"
                                          << "DS_L";
        QTest::newRow("an Address above 255") << true << "clear at 256"
                                              << "Address";
        QTest::newRow("gather with no range ticked") << true << "gather"
                                                     << "R_1";
        QTest::newRow("an Address without a number (abc)") << true << "clear at abc"
                                                           << "broadcast";
        QTest::newRow("an empty Address") << true << "clear at empty"
                                          << "broadcast";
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
        s.comm.setCharacterTime(1.0);
        s.begin();
        s.session.tick("10", "255");
        QVERIFY(s.comm.outputs().isEmpty());
        QCOMPARE(traffic.count(TrafficKind::PollDelayed), 1);
        // Nothing comes back: the line time, and an adapter's latency beyond it.
        // 120 characters with the silences and a 5 ms margin, and an adapter's 20 ms.
        s.timers.advance(144);
        QVERIFY(s.comm.outputs().isEmpty());
        s.timers.advance(1);
        QCOMPARE(s.comm.outputs(), QStringList{PollAt255});
        QCOMPARE(s.session.counters().OutCount, 1);

        // A reply frees the line at once: the held poll goes out behind it.
        s.comm.log.clear();
        s.session.tick("10", "255");
        QVERIFY(s.comm.outputs().isEmpty());
        s.deliver(fixtures::ReplyA);
        QCOMPARE(s.comm.outputs(), QStringList{PollAt255});
        QCOMPARE(s.session.counters().InCount, 1);
    }

    // Bytes came back that answer nothing (here the poll itself, late, on a line whose echo
    // nothing cancels): the reply may still follow them, slow to begin. The line stays busy
    // past the line time until it has been quiet as long as a reply short of its end may be,
    // for the poll held and for a tick that comes meanwhile: one poll goes out at its end.
    void bytesThatAnswerNothingKeepTheLineBusyForASlowReply() {
        Session s;
        s.comm.setCharacterTime(1.0);
        s.begin();
        s.session.tick("10", "255");
        const int lineTimeMs = 125; // 120 characters with the silences and a 5 ms margin
        s.timers.advance(lineTimeMs - 10);
        s.deliver(PollAt255);
        const int quietMs = 84; // a USB packet of 64 characters and an adapter's 20 ms
        s.timers.advance(quietMs / 2);
        s.tick("10");
        s.timers.advance(quietMs - quietMs / 2 - 1);
        QVERIFY(s.comm.outputs().isEmpty());
        s.timers.advance(1);
        QCOMPARE(s.comm.outputs(), QStringList{PollAt255});
    }

    // Each write of a command after the first waits for the previous one's answer or, when
    // none comes, its line time and an adapter's latency, so that an RTU instrument sees each
    // frame end in silence; what follows the last one is as on a line without time.
    void writesAreSpacedByTheirLineTime() {
        Session s;
        s.comm.setCharacterTime(1.0);
        s.begin();
        s.view.rangeTicked = true;
        s.deliver(fixtures::ReplyA); // disarms both refreshes
        s.comm.log.clear();
        s.session.saveSettings({"1000", "0", "3", "1"}, "1");
        QCOMPARE(s.comm.outputs().size(), 1);
        QVERIFY(!s.timer.active);
        // One write and its echo: 16 characters and two silences, and a margin; with no
        // answer at all, an adapter's latency beyond it.
        const int gapMs = 48;
        for (int written = 2; written <= 5; ++written) {
            s.timers.advance(gapMs - 1);
            QCOMPARE(s.comm.outputs().size(), written - 1);
            s.timers.advance(1);
            QCOMPARE(s.comm.outputs().size(), written);
        }
        QCOMPARE(s.comm.outputs().last(), "01 06 00 0A 00 42 29 F9");
        QVERIFY(s.session.refreshFlags().SettingsRefreshPending);
        QVERIFY(s.timer.active);
    }

    // One request outstanding: a command clicked while a poll's reply is on the line waits
    // for that reply, then goes out at once.
    void aWriteWaitsForThePollReplyInFlight() {
        Session s;
        s.comm.setCharacterTime(1.0);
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
        s.comm.setCharacterTime(1.0);
        s.begin();
        s.deliver(fixtures::ReplyA);
        s.comm.log.clear();
        s.timer.log.clear();
        s.session.saveSettings({"1000", "0", "3", "1"}, "1");
        s.session.tuningReset("1");
        s.session.tick("1", "1");
        s.timers.advance(1000);
        QCOMPARE(s.comm.outputs().size(), 6);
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
        s.comm.setCharacterTime(1.0);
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
        s.timers.advance(200);
        QCOMPARE(s.comm.outputs().size(), 1);
        QVERIFY(!s.session.portLost());
    }

    // The adapter pulled while a paced command is going out: the loss message is the one
    // that says the instrument may hold part of the command.
    void aLossDuringACommandSaysItMayBeIncomplete() {
        Session s;
        s.comm.setCharacterTime(1.0);
        s.begin();
        s.deliver(fixtures::ReplyA);
        s.session.saveSettings({"1000", "0", "3", "1"}, "1");
        s.comm.raise(CommEvent::PortLost);
        QCOMPARE(s.messages.messages.size(), 1);
        QVERIFY(s.messages.messages[0].contains("only part of the command"));
    }

    // "No reply" is for a poll after which nothing at all came back (Begain's poll too);
    // a reply that came but was rejected is a rejected input, not a missing one.
    void noReplyIsNotedOnlyWhenNothingCameBack() {
        Session s;
        RecordingTraffic traffic;
        s.session.setTrafficObserver(&traffic);
        s.begin();
        s.tick();
        QCOMPARE(traffic.count(TrafficKind::NoReply), 1);
        s.deliver(fixtures::ReplyA);
        s.tick();
        QCOMPARE(traffic.count(TrafficKind::NoReply), 1);
        auto spoilt = bytesOfHex(fixtures::ReplyA);
        spoilt[50] ^= 0x01;
        s.comm.deliver(spoilt);
        s.tick();
        QCOMPARE(traffic.count(TrafficKind::NoReply), 1);
        QCOMPARE(traffic.count(TrafficKind::Received), 2);
        s.tick();
        QCOMPARE(traffic.count(TrafficKind::NoReply), 2);
    }

    // A USB adapter hands each answer over in pieces. Whatever their size, a reply is judged
    // whole: after any write command only the reply right behind the write's answer is lost,
    // polling keeps up from the next poll on, and no request goes out while an answer is
    // still arriving.
    void repliesInPiecesAfterEachCommand_data() {
        QTest::addColumn<int>("pieceBytes");
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<QString>("command");
        const QStringList commands{"CLEAR",  "RESET",           "settings SAVE",
                                   "gather", "correction SAVE", "SAVE_ALL"};
        for (const int bytes : {8, 10, 13, 14, 64}) {
            // Each piece as the line fills it: 14 bytes every 14.6 ms at 9600 baud.
            const int gap = static_cast<int>(std::ceil(bytes * LineSession::CharacterMs9600));
            for (const QString& command : commands) {
                QTest::addRow("%d-byte pieces, %s", bytes, qPrintable(command))
                    << bytes << gap << command;
            }
        }
    }
    void repliesInPiecesAfterEachCommand() {
        QFETCH(int, pieceBytes);
        QFETCH(int, gapMs);
        QFETCH(QString, command);
        LineSession s;
        s.instrument.handOverInPieces(static_cast<std::size_t>(pieceBytes), gapMs);
        s.timers.advance(3000);
        QVERIFY(s.in() >= s.out()); // Begain's reply is counted, its poll is not
        const auto outBefore = s.out();
        const auto inBefore = s.in();
        s.click(command);
        s.timers.advance(6000);
        const auto polled = s.out() - outBefore;
        const auto accepted = s.in() - inBefore;
        QVERIFY(polled > 10);
        // The reply behind the write's answer, and one reply perhaps still arriving.
        QVERIFY2(accepted >= polled - 2,
                 qPrintable(QStringLiteral("%1 of %2").arg(accepted).arg(polled)));
        QCOMPARE(s.instrument.collisions(), 0);
        QVERIFY(s.messages.messages.isEmpty());
    }

    // An instrument that trickles its reply in slower than the line: every poll waits for
    // the reply before it, none is lost; a reply slower than the bound that ends a flood is
    // still framed whole by its length, so no tail of it leads the next.
    void aTricklingReplyHoldsThePollsBack_data() {
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<QString>("delay");
        QTest::newRow("a byte every 2 ms (210 ms a reply) at Delay 100") << 2 << "100";
        QTest::newRow("a byte every 8 ms (840 ms a reply) at Delay 1000") << 8 << "1000";
    }
    void aTricklingReplyHoldsThePollsBack() {
        QFETCH(int, gapMs);
        QFETCH(QString, delay);
        LineSession s;
        RecordingTraffic traffic;
        s.session.setTrafficObserver(&traffic);
        s.delay = delay;
        s.instrument.handOverInPieces(1, gapMs);
        s.timers.advance(30000);
        QCOMPARE(traffic.rejected, 0);
        QCOMPARE(s.instrument.collisions(), 0);
        QVERIFY(s.out() > 20);
        QVERIFY(s.in() >= s.out());
    }

    // A slow instrument on a 2-wire bus at 9600, polled at Delay 100: once it has answered,
    // the panel waits for its turnaround, so after the first replies nothing is talked over
    // and nearly every poll is answered. Replies come in 16-byte pieces as the line fills them.
    void aSlowInstrumentIsWaitedFor_data() {
        QTest::addColumn<int>("turnaroundMs");
        QTest::newRow("60 ms") << 60;
        QTest::newRow("150 ms") << 150;
        QTest::newRow("300 ms") << 300;
        QTest::newRow("500 ms") << 500;
    }
    void aSlowInstrumentIsWaitedFor() {
        QFETCH(int, turnaroundMs);
        LineSession s(turnaroundMs);
        RecordingTraffic traffic;
        s.session.setTrafficObserver(&traffic);
        s.delay = QStringLiteral("100");
        s.instrument.handOverInPieces(16, 17);
        s.timers.advance(2000);
        const int spoiltEarly = s.instrument.spoilt();
        s.timers.advance(18000);
        QCOMPARE(s.instrument.spoilt(), spoiltEarly);
        QCOMPARE(s.instrument.collisions(), 0);
        QVERIFY(s.out() > 20);
        QVERIFY2(s.in() >= s.out() * 9 / 10,
                 qPrintable(QStringLiteral("In %1 of Out %2").arg(s.in()).arg(s.out())));
        QCOMPARE(traffic.count(TrafficKind::Turnaround) > 0, true);
    }

    // Polls answered 150 ms late, until the instrument turns fast again: the wait follows the
    // longest of the last 8 turnarounds, so it shrinks once 8 fast answers came; a silent line
    // then goes back to the pace it had (one poll and its reply at 9600: 130 ms, and an
    // adapter's 20 ms).
    void theWaitFollowsTheInstrumentsRecentTurnarounds() {
        LineSession s(150);
        s.delay = QStringLiteral("100");
        s.instrument.handOverInPieces(16, 17);
        s.timers.advance(3000);
        QCOMPARE(s.comm.line().turnaroundMs().value_or(0) >= 150, true);
        s.instrument.setTurnaroundMs(0);
        s.timers.advance(3000);
        QCOMPARE(s.comm.line().turnaroundMs().value_or(-1) < 20, true);
        s.instrument.setSilent(true);
        s.timers.advance(1000);
        const auto out = s.out();
        s.timers.advance(1500); // ten unanswered polls of 150 ms
        QCOMPARE(s.out() - out, 10);
    }

    // A write's answer that comes after the next poll went out (function 06 where a read was
    // asked) is a late answer: the wait grows at once to what it took.
    void aLateAnswerLengthensTheWaitAtOnce() {
        Session s;
        s.comm.setCharacterTime(1.0);
        s.begin();
        s.deliver(fixtures::ReplyA);
        s.session.tuningClear("255");
        s.timers.advance(48); // no answer within the write's time: the command ends
        s.session.tick("10", "255");
        QCOMPARE(s.comm.outputs().last(), PollAt255);
        s.timers.advance(100);
        s.deliver(ClearAt255); // CLEAR's answer, 140 ms after CLEAR ended on the line
        QCOMPARE(s.comm.line().turnaroundMs().value_or(0), 140);
    }

    // The instrument refuses a write with an exception: the technician is told once, when
    // the command has ended, which button and field, the code in words, and what became of
    // the other writes; the command's frames all went out, Store last; the record says so.
    void aRefusedWriteIsToldWhenTheCommandHasEnded() {
        LineSession s;
        RecordingCommands commands;
        RecordingTraffic traffic;
        s.session.setCommandObserver(&commands);
        s.session.setTrafficObserver(&traffic);
        s.instrument.refuseWritesTo(8, bytesOfHex(fixtures::WriteRefusedAt255));
        s.timers.advance(1000);
        s.comm.log.clear();
        s.session.saveSettings({"1000", "0", "3", "250"}, "255");
        s.timers.advance(2000);
        QCOMPARE(s.comm.outputs().filter(" 06 00 ").size(), 5);
        QCOMPARE(s.comm.outputs().filter(" 06 00 ").last(), "FF 06 00 0A 00 42 3C 27");
        QCOMPARE(s.messages.messages.size(), 1);
        const QString& message = s.messages.messages[0];
        for (const char* part : {"settings SAVE", "ADD", "register 8", "exception 03",
                                 "illegal data value", "accepted all 4"}) {
            QVERIFY2(message.contains(QLatin1String(part)), qPrintable(message));
        }
        QCOMPARE(traffic.count(TrafficKind::WriteRefused), 1);
        QCOMPARE(commands.records.size(), std::size_t{1});
        const CommandRecord& record = commands.records[0];
        QCOMPARE(record.button, CommandButton::SettingsSave);
        QVERIFY(record.complete);
        QCOMPARE(record.writes.size(), std::size_t{5});
        for (std::size_t i = 0; i < record.writes.size(); ++i) {
            QCOMPARE(record.writes[i].answer,
                     i == 3 ? WriteAnswer::Refused : WriteAnswer::Accepted);
        }
        QCOMPARE(record.writes[3].exceptionCode, std::uint8_t{3});
        QCOMPARE(record.writes[3].field, QStringLiteral("ADD"));
    }

    // An answer later than the line time and an adapter's latency comes in after the next
    // request has gone: a poll reply behind a write is framed by its own length, not the
    // write's, so no further write goes out while it is still arriving; and a read exception
    // arriving after a write is no refusal of that write.
    void lateAnswersAreFramedByWhatTheyAre_data() {
        QTest::addColumn<QString>("pollAnswer");
        QTest::newRow("a late poll reply") << QString(fixtures::ReplyA);
        QTest::newRow("a late read exception") << QString(fixtures::ReadFailedAt255);
    }
    void lateAnswersAreFramedByWhatTheyAre() {
        QFETCH(QString, pollAnswer);
        LineSession s;
        RecordingCommands commands;
        s.session.setCommandObserver(&commands);
        s.timers.advance(1000);
        s.instrument.setPollReply(bytesOfHex(pollAnswer));
        s.instrument.setTurnaroundMs(160);
        s.instrument.handOverInPieces(8, 8);
        s.timers.advance(301); // just after the next poll, Timer1 at 300 ms since the last
        QCOMPARE(s.comm.outputs().last(), PollAt255);
        s.session.saveSettings({"1000", "0", "3", "1"}, "255");
        s.timers.advance(3000);
        QCOMPARE(s.instrument.collisions(), 0);
        QCOMPARE(s.instrument.sentWhileArriving(), 0);
        QVERIFY(s.messages.messages.isEmpty());
        QCOMPARE(commands.records.size(), std::size_t{1});
        for (const WriteOutcome& write : commands.records[0].writes) {
            QVERIFY(write.answer != WriteAnswer::Refused);
        }
    }

    // A refusal told in a box that runs events of its own while it is up: the writes of the
    // command queued behind still go out one at a time.
    void writesQueuedBehindARefusalKeepTheirPace() {
        LineSession s;
        s.timers.advance(1000);
        s.instrument.refuseWritesTo(10, bytesOfHex(fixtures::WriteAddressRefusedAt255));
        s.messages.whileShown = [&] { s.timers.advance(50); };
        s.session.tuningClear("255");
        s.session.saveSettings({"1000", "0", "3", "1"}, "255");
        s.timers.advance(3000);
        QCOMPARE(s.instrument.collisions(), 0);
        QCOMPARE(s.comm.outputs().filter(" 06 00 ").size(), 6);
        QCOMPARE(s.messages.messages.size(), 2); // CLEAR and the SAVE's Store both refused
    }

    // Opened by "Close/OP" (no poll, nothing to wait for), a command goes out at once.
    void aCommandRightAfterAnOpenGoesOutAtOnce() {
        Session s;
        s.comm.setCharacterTime(1.0);
        s.session.toggleOpen();
        s.session.tuningClear("255");
        QCOMPARE(s.comm.outputs(), QStringList{ClearAt255});
    }

    // A silent instrument: each write gets no answer, and the record says so.
    void writesWithoutAnswerAreKeptAsSuch() {
        LineSession s;
        RecordingCommands commands;
        s.session.setCommandObserver(&commands);
        s.timers.advance(1000);
        s.instrument.setSilent(true);
        s.session.tuningClear("255");
        s.timers.advance(1000);
        QCOMPARE(commands.records.size(), std::size_t{1});
        QCOMPARE(commands.records[0].writes[0].answer, WriteAnswer::NoAnswer);
        QVERIFY(s.messages.messages.isEmpty());
    }

    // A message box may run an event loop of its own. The adapter pulled while a command is
    // going out and put back while the box is up: the loss is handled once, the panel is
    // closed and watching before the box shows, and polling resumes by itself.
    void aLossUnderAnOpenBoxIsHandledOnceAndPollingResumes() {
        LineSession s;
        s.timers.advance(1000);
        bool underTheBox = false;
        s.messages.whileShown = [&] {
            if (std::exchange(underTheBox, true)) {
                return;
            }
            QVERIFY(!s.comm.portOpen());
            QVERIFY(s.session.portLost());
            s.comm.raise(CommEvent::PortLost); // the facility's own report, inside the box
            s.comm.present = false;
            s.timers.advance(500);
            s.comm.present = true;
            s.timers.advance(2000);
        };
        s.session.saveSettings({"1000", "0", "3", "1"}, "255");
        s.comm.failOutputAfter(1);
        s.timers.advance(200);
        QVERIFY(underTheBox);
        QCOMPARE(s.messages.messages.size(), 1);
        QVERIFY(s.comm.portOpen());
        QVERIFY(!s.session.portLost());
        QVERIFY(s.timer.isActive());
        const auto out = s.out();
        s.timers.advance(2000);
        QVERIFY(s.out() > out);
    }

    // "Close/OP" while a poll is held for the line drops it: after a reopen no poll goes out
    // with the old tick's address before the next tick.
    void closingDropsAPollHeldForTheLine() {
        Session s;
        s.comm.setCharacterTime(1.0);
        s.begin();
        s.session.tick("10", "7");
        QVERIFY(s.comm.outputs().isEmpty());
        s.session.toggleOpen();
        s.session.toggleOpen();
        s.timers.advance(1000);
        QVERIFY(s.comm.outputs().isEmpty());
    }

    // A failed "Begain" while the watch is retrying a returned device does not make the
    // watch forget that it saw the device go: it goes on and reopens it.
    void aFailedBegainDuringTheRetryKeepsTheWatchGoing() {
        Session s;
        s.begin();
        s.comm.present = false;
        s.comm.raise(CommEvent::PortLost);
        s.timers.advance(PortWatch::CheckIntervalMs);
        s.comm.present = true;
        s.comm.failNextOpen(PortError::PermissionDenied, QStringLiteral("Permission denied"));
        s.timers.advance(PortWatch::CheckIntervalMs); // the first reopen is refused
        QVERIFY(!s.comm.portOpen());
        s.comm.failNextOpen(PortError::PermissionDenied, QStringLiteral("Permission denied"));
        s.session.begin({QStringLiteral("/dev/ttyS0"), QStringLiteral("9600,N,8,1")}, "255");
        QVERIFY(!s.comm.portOpen());
        s.timers.advance(PortWatch::CheckIntervalMs);
        QVERIFY(s.comm.portOpen());
        QVERIFY(!s.session.portLost());
    }

    // A poll the port does not take is not counted: Out counts polls sent.
    void aPollThePortRefusesIsNotCounted() {
        Session s;
        s.begin();
        s.comm.failOutputAfter(0);
        s.session.tick("1000", "255");
        QCOMPARE(s.session.counters().OutCount, 0);
        QVERIFY(s.session.portLost());
        QVERIFY(!s.timer.active);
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
        s.timers.advance(2 * PortWatch::CheckIntervalMs);
        QVERIFY(!s.comm.portOpen());
        s.comm.present = true;
        s.timers.advance(PortWatch::CheckIntervalMs);
        QVERIFY(s.comm.portOpen());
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
        s.timers.advance(3 * PortWatch::CheckIntervalMs);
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
