// The line check fed the traffic events the panel's tap hands it: scripts of polls and of
// what came back (frames from the instrument's documentation and from libmodbus), each with
// the verdict it must end on and how many times the verdict may change on the way.

#include "fixtures/hex.h"
#include "fixtures/libmodbus_replies.h"
#include "link/traffic/line_check.h"
#include "protocol/frame_verdict.h"
#include "protocol/input_verdict.h"

#include <QTest>

// Lets a LineVerdict travel through a test table as a QVariant. The macro has to stand outside any
// namespace and ahead of the first use.
Q_DECLARE_METATYPE(tirno::LineVerdict)

namespace tirno::testing {
namespace {

// The documented polls of addresses 1 and 255, and the documented tare command.
const std::string PollOf1 = "01 03 00 14 00 32 84 1B";
// Address FF, function 03, 0032 (50) registers from 0014 (20) on: 20 to 69, the range the text for
// a refused read names. The last two bytes are the CRC.
const std::string PollOf255 = "FF 03 00 14 00 32 91 C5";
// Function 06 writes 000B to register 000A. A Modbus device answers such a write by repeating it,
// so the same bytes serve below as the command, its echo and its answer.
const std::string TareWrite = "FF 06 00 0A 00 0B FD D1";
// A Modbus exception reply of slave 1 to function 3: illegal data address.
const std::string ExceptionFrom1 = "01 83 02 C0 F1";
const std::string Noise = "13 F7 00 5A 9C 21 E4 08 77";

// Changes the last hex digit, which belongs to the CRC, to one that surely differs: 0 becomes 1,
// anything else becomes 0. The length stays the same; the string must not be empty.
std::string spoiled(std::string hex) {
    hex.back() = hex.back() == '0' ? '1' : '0';
    return hex;
}

TrafficEvent eventOf(TrafficKind kind, const std::string& hex = {}) {
    return {kind, QDateTime(), fromHex(hex), {}, {}, {}, 0};
}

// Received input is judged by the real judgeInput, so the rows depend on its verdicts and not on
// ones written by hand.
TrafficEvent receivedOf(const std::string& hex) {
    TrafficEvent event = eventOf(TrafficKind::Received, hex);
    event.verdict = judgeInput(event.bytes);
    return event;
}

// Discarded bytes are judged as one frame against the request they were to answer, and the result
// goes into frame, not into verdict.
TrafficEvent discardedOf(const std::string& hex, const std::string& request) {
    TrafficEvent event = eventOf(TrafficKind::Discarded, hex);
    event.frame = judgeFrame(event.bytes, fromHex(request));
    return event;
}

// The panel's note of the instrument's turnaround.
TrafficEvent turnaroundOf(int ms) {
    TrafficEvent event = eventOf(TrafficKind::Turnaround);
    event.ms = ms;
    return event;
}

// One step of a script, as a technician would tell it.
TrafficEvent stepOf(const QString& step) {
    static const std::map<QString, TrafficEvent> steps{
        {"poll 1", eventOf(TrafficKind::Sent, PollOf1)},
        {"poll 255", eventOf(TrafficKind::Sent, PollOf255)},
        {"write", eventOf(TrafficKind::Sent, TareWrite)},
        {"reply from 1", receivedOf(fixtures::ReplyA)},
        {"reply with a bad CRC", receivedOf(spoiled(fixtures::ReplyA))},
        {"reply behind the write's answer", receivedOf(TareWrite + " " + fixtures::ReplyA)},
        {"exception ahead of a reply", receivedOf(ExceptionFrom1 + " " + fixtures::ReplyA)},
        {"own poll left in", receivedOf(PollOf1 + " " + PollOf1 + " " + PollOf1)},
        {"echo dropped", eventOf(TrafficKind::Echo, PollOf1)},
        {"write echo dropped", eventOf(TrafficKind::Echo, TareWrite)},
        {"noise discarded", discardedOf(Noise, PollOf1)},
        {"exception discarded", discardedOf(ExceptionFrom1, PollOf1)},
        {"write answer discarded", discardedOf(TareWrite, TareWrite)},
        {"own poll discarded", discardedOf(PollOf1, PollOf1)},
        {"reply discarded", discardedOf(fixtures::ReplyA, PollOf1)},
        {"overflow", eventOf(TrafficKind::Overflow)},
        {"no reply", eventOf(TrafficKind::NoReply)},
        {"opened", eventOf(TrafficKind::Opened)},
        {"closed", eventOf(TrafficKind::Closed)},
        {"lost", eventOf(TrafficKind::PortLost)},
        {"turnaround 150 ms", turnaroundOf(150)},
        {"turnaround 40 ms", turnaroundOf(40)},
    };
    const auto found = steps.find(step);
    if (found == steps.end()) {
        qFatal("no step '%s'", qPrintable(step));
    }
    return found->second;
}

// "poll 1, reply from 1" repeated `times` times.
QStringList repeated(const QStringList& steps, int times) {
    QStringList script;
    for (int i = 0; i < times; ++i) {
        script << steps;
    }
    return script;
}

} // namespace

class LineCheckTest : public QObject {
    Q_OBJECT
private slots:
    void verdictOfAScript_data() {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("detail"); // the exception code, or the address replies carry
        QTest::addColumn<int>("changes");
        const auto row = [](const char* name, const QStringList& script, LineState state,
                            int detail, int changes) {
            QTest::newRow(name) << script << int(state) << detail << changes;
        };
        // A failed poll makes a verdict only with two more before it.
        const QStringList twoSilent{"poll 1", "no reply", "poll 1", "no reply"};
        row("no poll ended yet: no verdict", {"opened", "poll 1"}, LineState::Unknown, 0, 0);
        row("a valid reply from the address polled: answering", {"poll 1", "reply from 1"},
            LineState::Answering, 0, 1);
        row("a reply carrying 1 to a poll of 255: another address", {"poll 255", "reply from 1"},
            LineState::AnotherAddress, 1, 1);
        row("answering 150 ms after each request: late, with its time",
            {"poll 1", "turnaround 150 ms", "reply from 1"}, LineState::Late, 150, 1);
        row("40 ms is a fast instrument's time through an adapter: answering",
            {"poll 1", "turnaround 40 ms", "reply from 1"}, LineState::Answering, 0, 1);
        row("late, then fast again: answering",
            {"poll 1", "turnaround 150 ms", "reply from 1", "turnaround 40 ms", "poll 1",
             "reply from 1"},
            LineState::Answering, 0, 2);
        row("two polls without a reply are no verdict yet", {"poll 1", "poll 1", "poll 1"},
            LineState::Unknown, 0, 0);
        row("nothing before the next poll, three times: silent", repeated({"poll 1"}, 4),
            LineState::Silent, 0, 1);
        row("nothing, and the panel notes no reply, three times: silent",
            repeated({"poll 1", "no reply"}, 3), LineState::Silent, 0, 1);
        row("only the own poll came back and was dropped: echo only",
            twoSilent + QStringList{"poll 1", "echo dropped", "no reply"}, LineState::EchoOnly, 0,
            1);
        row("only the own poll came back, left in the input: echo only",
            twoSilent + QStringList{"poll 1", "own poll left in", "poll 1"}, LineState::EchoOnly, 0,
            1);
        row("the own poll discarded: echo only",
            twoSilent + QStringList{"poll 1", "own poll discarded", "no reply"},
            LineState::EchoOnly, 0, 1);
        row("an echo of a write is no sign of the poll",
            twoSilent + QStringList{"poll 1", "write", "write echo dropped", "no reply"},
            LineState::Silent, 0, 1);
        row("a reply with a bad CRC: garbled",
            twoSilent + QStringList{"poll 1", "reply with a bad CRC", "poll 1"}, LineState::Garbled,
            0, 1);
        row("noise discarded: garbled",
            twoSilent + QStringList{"poll 1", "noise discarded", "no reply"}, LineState::Garbled, 0,
            1);
        row("a full receive buffer: garbled",
            twoSilent + QStringList{"poll 1", "overflow", "no reply"}, LineState::Garbled, 0, 1);
        row("a reply later than the next poll still counts for the line",
            {"poll 1", "poll 1", "reply with a bad CRC", "poll 1", "poll 1"}, LineState::Garbled, 0,
            1);
        row("an exception at the head of the input: refused with its code",
            twoSilent + QStringList{"poll 1", "exception ahead of a reply", "poll 1"},
            LineState::Refused, 2, 1);
        row("an exception discarded: refused with its code",
            twoSilent + QStringList{"poll 1", "exception discarded", "no reply"},
            LineState::Refused, 2, 1);
        row("a valid reply discarded still answers", {"poll 1", "reply discarded"},
            LineState::Answering, 0, 1);
        row("the reply lost behind a write's answer says nothing of the line",
            {"poll 1", "reply from 1", "write", "poll 1", "reply behind the write's answer",
             "poll 1", "reply from 1"},
            LineState::Answering, 0, 1);
        row("a write's answer discarded is no sign of the poll",
            {"poll 1", "reply from 1", "write", "write answer discarded", "poll 1", "reply from 1"},
            LineState::Answering, 0, 1);
        row("two lost replies in a row still answer",
            {"poll 1", "reply from 1", "poll 1", "poll 1", "poll 1"}, LineState::Answering, 0, 1);
        row("three lost replies in a row are silent",
            {"poll 1", "reply from 1", "poll 1", "poll 1", "poll 1", "poll 1"}, LineState::Silent,
            0, 2);
        row("one valid reply after silence answers at once",
            repeated({"poll 1"}, 4) + QStringList{"reply from 1"}, LineState::Answering, 0, 2);
        row("bytes seen among the last polls outrank nothing",
            {"poll 1", "reply with a bad CRC", "poll 1", "poll 1", "poll 1", "poll 1"},
            LineState::Garbled, 0, 1);
        row("silent once the garbled poll has left the window",
            {"poll 1", "reply with a bad CRC", "poll 1", "poll 1", "poll 1", "poll 1", "poll 1",
             "poll 1"},
            LineState::Silent, 0, 2);
        row("an exception outranks garbage",
            {"poll 1", "exception discarded", "poll 1", "noise discarded", "poll 1", "poll 1"},
            LineState::Refused, 2, 1);
        row("closing the port clears the verdict", {"poll 1", "reply from 1", "closed"},
            LineState::Unknown, 0, 2);
        row("a lost port clears the verdict", twoSilent + QStringList{"poll 1", "no reply", "lost"},
            LineState::Unknown, 0, 2);
        row("reopened, the polls before count no more",
            {"poll 1", "reply from 1", "poll 1", "poll 1", "opened", "poll 1", "poll 1"},
            LineState::Unknown, 0, 2);
        row("a steady line changes once in 50 polls", repeated({"poll 1", "reply from 1"}, 50),
            LineState::Answering, 0, 1);
        row("every other reply lost changes once in 50 polls",
            repeated({"poll 1", "reply from 1", "poll 1"}, 25), LineState::Answering, 0, 1);
        row("a silent line changes once in 50 polls", repeated({"poll 1"}, 51), LineState::Silent,
            0, 1);
        row("a line garbled at every other poll stays garbled",
            repeated({"poll 1", "reply with a bad CRC", "poll 1"}, 25), LineState::Garbled, 0, 1);
    }

    void verdictOfAScript() {
        QFETCH(QStringList, script);
        QFETCH(int, state);
        QFETCH(int, detail);
        QFETCH(int, changes);
        LineCheck check;
        int changed = 0;
        for (const QString& step : script) {
            changed += check.observe(stepOf(step)) ? 1 : 0;
        }
        QCOMPARE(int(check.verdict().state), state);
        if (check.verdict().state == LineState::Refused) {
            QCOMPARE(int(check.verdict().exceptionCode), detail);
        }
        if (check.verdict().state == LineState::Late) {
            QCOMPARE(check.verdict().turnaroundMs, detail);
        }
        if (check.verdict().state == LineState::AnotherAddress) {
            QCOMPARE(int(check.verdict().replyAddress), detail);
            QCOMPARE(int(check.verdict().polledAddress), 255);
        }
        QCOMPARE(changed, changes);
    }

    // Each text leads with the verdict's own words, which the trace's LINE line and the
    // monitor's header begin with, and says what to try.
    void eachVerdictSaysWhatItMeansAndWhatToTry_data() {
        QTest::addColumn<LineVerdict>("verdict");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("answering") << LineVerdict{LineState::Answering, 0, 0, 0} << "answering"
                                   << "answering: valid replies from the address polled";
        // The numbers after the state are the exception code, the address polled and the address
        // in the reply, so 255 was polled and 7 answered.
        QTest::newRow("another address")
            << LineVerdict{LineState::AnotherAddress, 0, 255, 7} << "another address (7)"
            << "another address: valid replies carry address 7 while 255 is polled; the panel "
               "takes them as it takes any valid reply, but set Address to 7 so that commands "
               "reach this instrument alone";
        QTest::newRow("refused")
            << LineVerdict{LineState::Refused, 2, 0, 0} << "refused (illegal data address)"
            << "refused: the instrument answers the read with exception 02 (illegal data "
               "address): it hears the panel but will not give registers 20 to 69; check that "
               "it is this kind of instrument and that it is not busy";
        QTest::newRow("garbled")
            << LineVerdict{LineState::Garbled, 0, 0, 0} << "garbled"
            << "garbled: bytes come back but no valid reply: the speed or parity may differ "
               "from the instrument's; try its Baud, Parity and Stop bits (Ctrl+F searches), "
               "then look for noise, a missing terminator or a second master";
        QTest::newRow("echo only")
            << LineVerdict{LineState::EchoOnly, 0, 0, 0} << "echo only"
            << "echo only: only the panel's own requests come back, the instrument does not "
               "answer: check Address, swap the A and B wires, check the instrument's power";
        QTest::newRow("silent") << LineVerdict{LineState::Silent, 0, 0, 0} << "silent"
                                << "silent: nothing comes back: check the instrument's power, "
                                   "the wiring and the adapter, then Address and Baud (Ctrl+F "
                                   "searches)";
        // A default verdict has an empty name but still a text, so a caller that shows the name
        // must be ready for nothing to show.
        QTest::newRow("no verdict yet") << LineVerdict{} << ""
                                        << "no verdict yet";
    }

    void eachVerdictSaysWhatItMeansAndWhatToTry() {
        QFETCH(LineVerdict, verdict);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QCOMPARE(lineVerdictName(verdict), name);
        QCOMPARE(lineVerdictText(verdict), text);
    }
};

} // namespace tirno::testing

// The events are handed straight to observe(), with no port, timer or event loop, so no
// application object is needed.
QTEST_APPLESS_MAIN(tirno::testing::LineCheckTest)
#include "line_check_test.moc"
