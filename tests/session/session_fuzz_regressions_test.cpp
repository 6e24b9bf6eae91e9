// Faults the session fuzzer (fuzz/fuzz_session.cpp) found, each kept as the shortest line
// of events that showed it.

#include "fixtures/libmodbus_replies.h"
#include "session/panel_session.h"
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

namespace tirno::testing {
namespace {

// Frames from the instrument documentation's examples.
const QString PollAt255 = QStringLiteral("FF 03 00 14 00 32 91 C5");
const QString ClearAt255 = QStringLiteral("FF 06 00 0A 00 0B FD D1");
const QString ResetAt255 = QStringLiteral("FF 06 00 0A 00 0C BC 13");
const QString StoreAt255 = QStringLiteral("FF 06 00 0A 00 42 3C 27");
const LinkConfiguration Link{QStringLiteral("/dev/ttyS0"), QStringLiteral("9600,N,8,1")};

// The session with Timer1 ticking by itself on virtual time, as the window's does; a tick
// and a line timer due at the same millisecond fire in the order they were made: the tick
// first, as with the window's timer, which exists before the session.
struct TickingSession {
    FakeTimerSource timers;
    FakeCommFacility comm{timers};
    VirtualPollTimer timer{timers, [this] { session.tick(delay, QStringLiteral("255")); }};
    RecordingPanelView view;
    RecordingMessageSink messages;
    FixedClock clock;
    PanelSession session{comm, timer, view, messages, clock, timers};
    QString delay = QStringLiteral("1000");

    explicit TickingSession(double characterMs) {
        comm.setCharacterTime(characterMs);
        session.startUp(Link);
        session.begin(Link, QStringLiteral("255"));
    }
    QStringList polls() const { return comm.outputs().filter(PollAt255); }
    void deliver(const QString& hex) { comm.deliver(bytesOfHex(hex)); }
};

// Ticked by the test.
struct Session {
    FakeTimerSource timers;
    FakeCommFacility comm{timers};
    FakePollTimer timer;
    RecordingPanelView view;
    RecordingMessageSink messages;
    FixedClock clock;
    PanelSession session{comm, timer, view, messages, clock, timers};

    explicit Session(double characterMs) {
        comm.setCharacterTime(characterMs);
        session.startUp(Link);
        session.begin(Link, QStringLiteral("255"));
    }
    void deliver(const QString& hex) { comm.deliver(bytesOfHex(hex)); }
};

} // namespace

class SessionFuzzRegressionsTest : public QObject {
    Q_OBJECT
private slots:
    // A reply that trickles in slower than the line, each gap within an adapter's, tells its
    // length: it ends there however long it takes. Cut by the flood bound instead, behind
    // bytes already waiting (here a reply cut short), it crossed the threshold early, its
    // last bytes led the next reply, whose last bytes led the next: nothing was read again.
    void aReplyTricklingPastTheFloodBoundIsReadWhole_data() {
        QTest::addColumn<double>("characterMs");
        QTest::addColumn<int>("gapMs");
        QTest::newRow("a byte every 7 ms at 9600 baud (735 ms a reply)") << 10.0 / 9.6 << 7;
        QTest::newRow("a byte every 2 ms at 115200 baud (210 ms a reply)") << 10.0 / 115.2 << 2;
    }
    void aReplyTricklingPastTheFloodBoundIsReadWhole() {
        QFETCH(double, characterMs);
        QFETCH(int, gapMs);
        TickingSession s(characterMs);
        s.comm.log.clear();
        VirtualInstrument instrument(s.comm, s.timers);
        instrument.setPollReply(bytesOfHex(fixtures::ReplyA));
        instrument.handOverInPieces(1, gapMs);
        const auto replyB = bytesOfHex(fixtures::ReplyB);
        s.comm.deliver({replyB.begin(), replyB.begin() + 40});
        s.timers.advance(15000);
        const auto polled = s.session.counters().OutCount;
        const auto read = s.session.counters().InCount;
        QVERIFY(polled >= 10);
        // The reply behind the waiting bytes is lost, as it is behind a write's answer.
        QVERIFY2(read >= polled - 2, qPrintable(QStringLiteral("%1 of %2").arg(read).arg(polled)));
        QCOMPARE(instrument.collisions(), 0);
    }

    // Frames that end in one piece are told one by one. The first frees the line and the
    // held poll goes out; the second ended before that poll and must not free the line for
    // it: a tick after an adapter's latency, well within the poll's line time, finds the
    // line busy.
    void aFrameToldAfterTheNextPollDoesNotFreeTheLine() {
        Session s(1.0);
        s.session.tick(QStringLiteral("10"), QStringLiteral("255"));
        QVERIFY(s.comm.outputs() == QStringList{PollAt255}); // Begain's; the tick's is held
        s.deliver(QString(fixtures::ReadFailedAt255) + ' ' + fixtures::ReadFailedAt255);
        QCOMPARE(s.comm.outputs(), QStringList({PollAt255, PollAt255}));
        s.timers.advance(25); // an adapter's latency (20 ms) and a little
        s.session.tick(QStringLiteral("10"), QStringLiteral("255"));
        QCOMPARE(s.comm.outputs().size(), 2);
    }

    // A reply so slow that its frame ended by silence; a write went out, and the reply's rest
    // with a stray echo came in as a frame that follows no request. When that frame ends, the
    // line the next write waited for is free: the command goes on (it was left waiting for a
    // timer nothing had armed).
    void aFrameThatAnswersNothingStillFreesTheLineWhenItEnds() {
        Session s(10.0 / 9.6);
        const auto reply = bytesOfHex(fixtures::ReplyA);
        s.session.saveAll(QStringLiteral("255"));
        s.session.tuningClear(QStringLiteral("255"));
        s.comm.deliver(std::vector<std::uint8_t>(reply.begin(), reply.begin() + 63));
        s.timers.advance(127); // quiet longer than a USB packet: the frame ends, Store goes
        QCOMPARE(s.comm.outputs().last(), StoreAt255);
        auto rest = std::vector<std::uint8_t>(reply.begin() + 63, reply.end());
        for (const auto byte : bytesOfHex(StoreAt255)) {
            rest.push_back(byte);
        }
        s.comm.deliver(rest);
        s.timers.advance(200);
        QCOMPARE(s.comm.outputs().last(), ClearAt255);
    }

    // A write's refusal coming in late, after the next poll went out, is no answer to that
    // poll (no answer to a read carries function 06): its reply may still be on its way, so
    // the poll a tick held for the line waits for the poll's line time.
    void aLateWriteRefusalDoesNotFreeTheLineForAPoll() {
        const double characterMs = 10.0 / 9.6;
        Session s(characterMs);
        s.session.tick(QStringLiteral("10"), QStringLiteral("255"));
        QVERIFY(s.comm.outputs() == QStringList{PollAt255}); // Begain's; the tick's is held
        s.deliver(fixtures::WriteRefusedAt255);
        // A poll and its reply at 9600: 120 characters with the silences, 125 ms, and 5 more.
        const int lineTimeMs = 130;
        s.timers.advance(lineTimeMs - 1);
        QCOMPARE(s.comm.outputs().size(), 1);
        s.timers.advance(1);
        QCOMPARE(s.comm.outputs(), QStringList({PollAt255, PollAt255}));
    }

    // The same with writes: a stray frame behind CLEAR's answer ended before RESET went out,
    // and is no answer to RESET: RESET is not reported refused, and its own answer counts.
    void aFrameToldAfterTheNextWriteIsNotItsAnswer() {
        Session s(1.0);
        RecordingCommands commands;
        s.session.setCommandObserver(&commands);
        s.deliver(fixtures::ReplyA);
        s.session.tuningClear(QStringLiteral("255"));
        s.session.tuningReset(QStringLiteral("255"));
        QCOMPARE(s.comm.outputs().last(), ClearAt255);
        s.deliver(ClearAt255 + ' ' + fixtures::ReadFailedAt255);
        s.timers.advance(28); // a write's line time (23 characters and 5 ms), as writes pace
        QCOMPARE(s.comm.outputs().last(), ResetAt255);
        s.deliver(ResetAt255);
        s.timers.advance(28); // the command ends with its line time
        QCOMPARE(commands.records.size(), std::size_t{2});
        QCOMPARE(commands.records[1].button, CommandButton::TuningReset);
        QCOMPARE(commands.records[1].writes[0].answer, WriteAnswer::Accepted);
        QVERIFY2(s.messages.messages.isEmpty(), qPrintable(s.messages.messages.join('|')));
    }

    // Timer1's tick and the end of the line's busy time fall on one millisecond: one poll
    // goes out then, for the ticks that waited; the tick's own is held for the line, and goes
    // out once the reply has come, alone. Two polls for one tick were sent before.
    void aTickThatFindsTheLineFreeTakesTheHeldPollsPlace() {
        TickingSession s(10.0 / 115.2); // one poll and its reply: 16 ms, and 20 ms unanswered
        s.delay = QStringLiteral("3");
        s.timers.advance(1036);
        QCOMPARE(s.polls().size(), 3); // Begain's, the tick at 1000 ms and one at 1036 ms
        QCOMPARE(s.session.counters().OutCount, 2);
        s.comm.deliver(bytesOfHex(fixtures::ReplyA));
        QCOMPARE(s.session.counters().InCount, 1);
        QCOMPARE(s.polls().size(), 4);
        QCOMPARE(s.session.counters().OutCount, 3);
        s.comm.deliver(bytesOfHex(fixtures::ReplyA));
        QCOMPARE(s.polls().size(), 4);
    }

    // A command ends unanswered while the line is being decided, and its refused write is
    // told in a box that runs an event loop of its own: under it, a frame arrives and the
    // next command's first write goes out. After the box, its second write must still wait
    // for the first one's answer.
    void aBoxShownWhileTheLineIsDecidedLetsNoWriteThrough() {
        TickingSession s(10.0 / 9.6);
        VirtualInstrument instrument(s.comm, s.timers);
        instrument.setPollReply(bytesOfHex(fixtures::ReplyA));
        instrument.refuseWritesTo(8, bytesOfHex(fixtures::WriteRefusedAt255));
        const auto answer = s.comm.onOutput;
        s.comm.onOutput = [&](const std::vector<std::uint8_t>& frame) {
            instrument.setSilent(hexOf(frame) == StoreAt255);
            answer(frame);
        };
        s.timers.advance(1000);
        bool underTheBox = false;
        s.messages.whileShown = [&] {
            if (!std::exchange(underTheBox, true)) {
                s.deliver(ClearAt255); // a frame no request of the panel's asked for
            }
        };
        s.session.saveSettings({"1000", "0", "3", "250"}, QStringLiteral("255"));
        s.session.saveSettings({"1000", "0", "3", "1"}, QStringLiteral("255"));
        s.timers.advance(3000);
        QVERIFY(underTheBox);
        QCOMPARE(s.comm.outputs().filter(" 06 00 ").size(), 10);
        QCOMPARE(instrument.collisions(), 0);
    }
};

} // namespace tirno::testing

QTEST_GUILESS_MAIN(tirno::testing::SessionFuzzRegressionsTest)
#include "session_fuzz_regressions_test.moc"
