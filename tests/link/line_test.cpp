// The line's state on virtual time, as a table of event scripts: requests sent, bytes
// arriving, and what the line must be at given moments. Frames come from the instrument's
// documentation and from libmodbus; every expected time is a literal figure worked out by
// hand from the line's character time (1 ms a character unless a row says otherwise).

#include "fixtures/hex.h"
#include "fixtures/libmodbus_replies.h"
#include "link/line/line.h"
#include "support/fake_timer_source.h"

#include <QTest>

namespace tirno::testing {
namespace {

using State = Line::State;

const std::string Poll = "FF 03 00 14 00 32 91 C5";
const std::string Clear = "FF 06 00 0A 00 0B FD D1";
const std::string Noise = "13 F7 00 5A 9C 21 E4 08 77";

// One step of a script at a moment of virtual time: send a request, hand bytes over, or
// look at the line.
struct Step {
    enum Kind { Send, Arrive, Expect };
    qint64 atMs;
    Kind kind;
    std::string hex;
    State state = State::Idle;
};

Step send(qint64 at, const std::string& hex) {
    return {at, Step::Send, hex};
}
Step arrive(qint64 at, const std::string& hex) {
    return {at, Step::Arrive, hex};
}
Step expect(qint64 at, State state) {
    return {at, Step::Expect, {}, state};
}

struct Script {
    double characterMs = 1.0;
    Pace pace = Pace::Exchange;
    std::vector<Step> steps;
};

// The line as the facility drives it: arrivals handed in and announced.
struct LineOnVirtualTime {
    FakeTimerSource timers;
    Line line{timers, [this](std::vector<ReceivedFrame> ended) { line.announce(ended); },
              [](const ReceivedFrame&) {}};
    int freed = 0;

    LineOnVirtualTime() {
        QObject::connect(&line, &Line::free, [this] { ++freed; });
        line.opened();
    }
    void run(const Step& step) {
        timers.advance(step.atMs - timers.nowMs());
        const auto bytes = fromHex(step.hex);
        switch (step.kind) {
        case Step::Send:
            line.sent(bytes);
            break;
        case Step::Arrive:
            line.announce(line.arrived(bytes).ended);
            break;
        case Step::Expect:
            break;
        }
    }
};

std::string firstBytes(const std::string& hex, std::size_t count) {
    return hex.substr(0, count * 3 - 1);
}
std::string afterBytes(const std::string& hex, std::size_t count) {
    return hex.substr(count * 3);
}

} // namespace
} // namespace tirno::testing

Q_DECLARE_METATYPE(tirno::testing::Script)

namespace tirno::testing {

class LineTest : public QObject {
    Q_OBJECT
private slots:
    void scripts_data() {
        QTest::addColumn<Script>("script");
        const std::string reply = fixtures::ReplyA;
        // A poll and its reply: 8 + 105 characters and 7 of silence, a 5 ms margin: 125 ms;
        // nothing heard by then, an adapter's 20 ms more.
        QTest::newRow("an unanswered poll holds the line 145 ms") << Script{
            1.0,
            Pace::Exchange,
            {send(0, Poll), expect(144, State::AwaitingAnswer), expect(145, State::Idle)}};
        QTest::newRow("at 9600 for 150 ms: 120 characters of 1.04 ms, 5 and 20 more") << Script{
            10.0 / 9.6,
            Pace::Exchange,
            {send(0, Poll), expect(149, State::AwaitingAnswer), expect(150, State::Idle)}};
        QTest::newRow("a poll's reply frees the line as it ends") << Script{
            1.0, Pace::Exchange, {send(0, Poll), arrive(20, reply), expect(20, State::Idle)}};
        QTest::newRow("a reply in pieces: receiving between them") << Script{
            1.0,
            Pace::Exchange,
            {send(0, Poll), arrive(20, firstBytes(reply, 64)), expect(30, State::Receiving),
             arrive(60, afterBytes(reply, 64)), expect(60, State::Idle)}};
        // Short of its length, a frame may stay quiet for a USB packet's 64 characters and an
        // adapter's 20 ms before it counts as ended: the answer, spoilt, ends the turn.
        QTest::newRow("a reply cut short ends after 84 ms of quiet")
            << Script{1.0,
                      Pace::Exchange,
                      {send(0, Poll), arrive(20, firstBytes(reply, 64)),
                       expect(103, State::Receiving), expect(104, State::Idle)}};
        // Noise that follows no request tells no length: it ends after 3.5 characters and
        // 20 ms of quiet, 24 ms.
        QTest::newRow("noise that follows no request ends after 24 ms of quiet") << Script{
            1.0,
            Pace::Exchange,
            {arrive(100, Noise), expect(123, State::Receiving), expect(124, State::Idle)}};
        // A second frame after the answer answers nothing; the answer may still follow a
        // frame that answered nothing for as long as a reply short of its end may be quiet
        // (84 ms), past the poll's own 125 ms.
        QTest::newRow("the answer may follow what answered nothing")
            << Script{1.0,
                      Pace::Exchange,
                      {send(0, Poll), arrive(100, Poll), expect(100, State::AnswerMayFollow),
                       expect(183, State::AnswerMayFollow), expect(184, State::Idle)}};
        QTest::newRow("the poll come back, then its reply")
            << Script{1.0,
                      Pace::Exchange,
                      {send(0, Poll), arrive(8, Poll), expect(9, State::AnswerMayFollow),
                       arrive(20, reply), expect(20, State::Idle)}};
        // A write and its echo: 16 characters, 7 of silence and 5 ms: 28 ms from the write.
        QTest::newRow("a write's answer settles until the write's line time")
            << Script{1.0,
                      Pace::Exchange,
                      {send(0, Clear), arrive(16, Clear), expect(16, State::Settling),
                       expect(27, State::Settling), expect(28, State::Idle)}};
        QTest::newRow("a read's answer to a write is a late answer")
            << Script{1.0,
                      Pace::Exchange,
                      {send(0, Clear), arrive(10, reply), expect(10, State::AnswerMayFollow)}};
        // Twice 256 characters and 100 ms from its first byte at 10 ms.
        QTest::newRow("a flood that never goes quiet ends after 612 ms") << [] {
            Script s{1.0, Pace::Exchange, {}};
            for (qint64 at = 10; at < 700; at += 10) {
                s.steps.push_back(arrive(at, Noise));
                if (at == 620) {
                    s.steps.push_back(expect(621, State::Receiving));
                    s.steps.push_back(expect(622, State::Idle));
                }
            }
            return s;
        }();
        // Searching: the request's 9 ms, a fast instrument's 20 ms and an adapter's 20 ms.
        QTest::newRow("searching, a silent address costs 49 ms at 9600")
            << Script{10.0 / 9.6,
                      Pace::FirstByte,
                      {send(0, Poll), expect(48, State::AwaitingAnswer), expect(49, State::Idle)}};
        QTest::newRow("searching, an answer is followed by 3.5 characters of silence (4 ms)")
            << Script{10.0 / 9.6,
                      Pace::FirstByte,
                      {send(0, Poll), arrive(30, reply), expect(33, State::Settling),
                       expect(34, State::Idle)}};
        // The reply began 150 ms after the request's 9 ms: the wait is then 9 + 150 + 37
        // (a quarter more) + 10 ms, and an adapter's 20 ms: 226 ms.
        QTest::newRow("after an answer 150 ms late, an unanswered poll holds 226 ms at 9600")
            << Script{10.0 / 9.6,
                      Pace::Exchange,
                      {send(0, Poll), arrive(159, reply), expect(159, State::Idle),
                       send(1000, Poll), expect(1225, State::AwaitingAnswer),
                       expect(1226, State::Idle)}};
        // The poll's reply 12 ms after its 8 characters; the CLEAR echoed 8 ms after its own,
        // a second CLEAR unanswered, a third, and 10 ms after it a poll's reply. It began too
        // soon to answer the third, but a read's reply never answers a write: it answers the
        // poll, 362 ms after the poll's end. The wait becomes 362 + 90 (a quarter more) + 10,
        // 462 ms, and the third CLEAR's answer may follow until its 8 characters and 462 ms
        // have passed: 360 + 470 = 830 ms.
        QTest::newRow("a read's late reply is timed from the poll, not from a write")
            << Script{1.0,
                      Pace::Exchange,
                      {send(0, Poll), arrive(20, reply), send(200, Clear), arrive(216, Clear),
                       send(300, Clear), send(360, Clear), arrive(370, reply),
                       expect(829, State::AnswerMayFollow), expect(830, State::Idle)}};
        QTest::newRow("without line time the line is never held by time")
            << Script{0, Pace::Exchange, {send(0, Poll), expect(0, State::Idle)}};
    }
    void scripts() {
        QFETCH(Script, script);
        LineOnVirtualTime l;
        l.line.setCharacterTimeMs(script.characterMs);
        l.line.setPace(script.pace);
        for (const Step& step : script.steps) {
            l.run(step);
            if (step.kind == Step::Expect) {
                QVERIFY2(l.line.state() == step.state,
                         qPrintable(QStringLiteral("at %1 ms: state %2, not %3")
                                        .arg(step.atMs)
                                        .arg(static_cast<int>(l.line.state()))
                                        .arg(static_cast<int>(step.state))));
            }
        }
    }

    // Free is told once each time the line becomes free, and never while it is closed.
    void freeIsToldOncePerRequest() {
        LineOnVirtualTime l;
        l.line.setCharacterTimeMs(1.0);
        l.run(send(0, Poll));
        l.run(arrive(20, fixtures::ReplyA));
        QCOMPARE(l.freed, 1);
        l.run(send(30, Poll));
        l.run(expect(500, State::Idle));
        QCOMPARE(l.freed, 2);
        l.run(send(600, Poll));
        l.line.closed();
        l.run(expect(1000, State::Closed));
        QCOMPARE(l.freed, 2);
        QVERIFY(!l.line.mayTalk());
    }
};

} // namespace tirno::testing

QTEST_GUILESS_MAIN(tirno::testing::LineTest)
#include "line_test.moc"
