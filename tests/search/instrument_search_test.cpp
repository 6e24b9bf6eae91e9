// The search for an instrument on virtual time, over the test facility that frames with the
// real line, against a virtual instrument on a 2-wire bus (a request on the pair while it
// answers spoils the answer): what it polls, whom it credits, what it makes of exceptions
// and noise, how it finds a slow instrument, and what a silent line costs. Replies and
// exceptions are libmodbus's.

#include "fixtures/hex.h"
#include "fixtures/libmodbus_replies.h"
#include "protocol/hex_text.h"
#include "support/fake_comm_facility.h"
#include "support/fake_timer_source.h"
#include "support/virtual_instrument.h"
#include "tools/search/instrument_search.h"
#include "tools/search/search_report.h"

#include <gtest/gtest.h>
#include <optional>

namespace tirno::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The documented polls of addresses 255 and 1.
const Bytes PollOf255 = fromHex("FF 03 00 14 00 32 91 C5");
const Bytes PollOf1 = fromHex("01 03 00 14 00 32 84 1B");
const Bytes ReadOfTheBlock = fromHex("03 00 14 00 32");
const QString Device = QStringLiteral("/dev/ttyUSB0");

LineSettings line(const char* text) {
    return *parseLineSettings(QString::fromLatin1(text));
}

// One search on virtual time, with everything it reported.
struct SearchRun {
    FakeTimerSource timers;
    FakeCommFacility port{timers};
    VirtualInstrument instrument{port, timers};
    InstrumentSearch search{port};
    std::vector<FoundInstrument> found;
    std::vector<LineSettings> started;
    std::optional<SearchSummary> summary;

    explicit SearchRun(VirtualInstrument::Script script = {}) {
        port.lineTimeFromSettings = true;
        // As an adapter hands a reply over: in pieces of 8 bytes, each when its line time is up.
        instrument.handOverInPieces(8, 9);
        if (script) {
            instrument.answerAsScripted(std::move(script));
        } else {
            instrument.setSilent(true);
        }
        QObject::connect(&search, &InstrumentSearch::instrumentFound,
                         [this](const FoundInstrument& f) { found.push_back(f); });
        QObject::connect(&search, &InstrumentSearch::settingStarted,
                         [this](const LineSettings& s) { started.push_back(s); });
        QObject::connect(&search, &InstrumentSearch::finished,
                         [this](const SearchSummary& s) { summary = s; });
    }

    // Runs the search to its end on the virtual clock; its length in virtual ms.
    qint64 run(std::vector<LineSettings> plan) {
        const qint64 start = timers.nowMs();
        search.start(Device, std::move(plan), EchoMode::Off);
        while (!summary && timers.nextDueMs() >= 0) {
            timers.advance(timers.nextDueMs() - timers.nowMs());
        }
        return timers.nowMs() - start;
    }
    std::vector<int> addressesPolled() const {
        std::vector<int> addresses;
        for (const Bytes& request : instrument.requests()) {
            addresses.push_back(request.at(0));
        }
        return addresses;
    }
};

std::vector<int> searchOrder() {
    std::vector<int> order{255};
    for (int address = 1; address <= 247; ++address) {
        order.push_back(address);
    }
    return order;
}

bool readsTheBlock(const Bytes& request) {
    return request.size() == 8 &&
           std::equal(ReadOfTheBlock.begin(), ReadOfTheBlock.end(), request.begin() + 1);
}

// libmodbus's reply as slave 1 (its ADD register holds 1), to 255 and to 1, as the
// simulator answers in the demo.
VirtualInstrument::Script answers255AndOne() {
    return [](const Bytes& request) {
        return request[0] == 255 || request[0] == 1 ? fromHex(fixtures::ReplyA) : Bytes{};
    };
}

} // namespace

// All 248 polls of the setting, in order, reads of the polled block and nothing else; found
// by its answer to 255 with the address the reply carries, and once only though it answered
// 1 too; the setting that answered is the last one tried.
TEST(InstrumentSearch, PollsWithReadsOnly255ThenOneTo247) {
    SearchRun run(answers255AndOne());
    run.run({line("9600,N,8,1"), line("19200,N,8,1")});

    EXPECT_EQ(run.addressesPolled(), searchOrder());
    for (const Bytes& request : run.instrument.requests()) {
        EXPECT_TRUE(readsTheBlock(request)) << toHexText(request);
    }
    EXPECT_EQ(run.instrument.requests().at(0), PollOf255);
    EXPECT_EQ(run.instrument.requests().at(1), PollOf1);
    ASSERT_EQ(run.found.size(), 1U);
    EXPECT_EQ(run.found[0].address, 1);
    EXPECT_TRUE(run.found[0].answers255);
    EXPECT_EQ(run.found[0].settings, line("9600,N,8,1"));
    EXPECT_EQ(run.summary->settings.size(), 1U);
    EXPECT_FALSE(run.summary->cancelled);
    EXPECT_EQ(run.instrument.spoilt(), 0);
}

// The demo's instrument, fast or turning round in 100 ms: one instrument, at its own
// address. A late reply to 255 was once credited to the address polled when it came in.
TEST(InstrumentSearch, CreditsAReplyToTheAddressItCarries) {
    for (const int turnaroundMs : {0, 100}) {
        SearchRun run(answers255AndOne());
        run.instrument.setTurnaroundMs(turnaroundMs);
        run.run({line("9600,N,8,1")});
        ASSERT_EQ(run.found.size(), 1U) << turnaroundMs << " ms";
        EXPECT_EQ(run.found[0].address, 1) << turnaroundMs << " ms";
    }
}

// An instrument that answers its own address only, at 9600 on a 2-wire bus: a fast one is
// found in the sweep; a slow one's answer begins after the next request went out, and is
// spoilt by it or comes in late. Either way it is found, once, at its own address, whether
// the adapter hands its answer over in pieces or whole once it has crossed the line.
TEST(InstrumentSearch, FindsASlowInstrumentThatAnswersItsOwnAddressOnly) {
    for (const int turnaroundMs : {10, 48, 93, 150, 300, 500}) {
        for (const std::size_t pieceBytes : {8U, 105U}) {
            SearchRun run([](const Bytes& request) {
                return request == PollOf1 ? fromHex(fixtures::ReplyA) : Bytes{};
            });
            run.instrument.setTurnaroundMs(turnaroundMs);
            run.instrument.handOverInPieces(pieceBytes, 9);
            run.run({line("9600,N,8,1"), line("19200,N,8,1")});
            ASSERT_EQ(run.found.size(), 1U) << turnaroundMs << " ms, pieces of " << pieceBytes;
            EXPECT_EQ(run.found[0].address, 1) << turnaroundMs << " ms";
            EXPECT_FALSE(run.found[0].answers255) << turnaroundMs << " ms";
            EXPECT_EQ(run.summary->settings.size(), 1U) << turnaroundMs << " ms";
        }
    }
}

// Once the slow instrument has answered, the sweep waits for its turnaround: nothing more is
// spoilt, and addresses where nothing answers then cost 8.3 ms of request, 300 ms with a
// quarter more and 10 ms, and an adapter's 20 ms, about 414 ms each.
TEST(InstrumentSearch, WaitsForASlowInstrumentOnceItHasAnswered) {
    SearchRun run([](const Bytes& request) {
        return request == PollOf1 ? fromHex(fixtures::ReplyA) : Bytes{};
    });
    run.instrument.setTurnaroundMs(300);
    const qint64 elapsed = run.run({line("9600,N,8,1")});
    EXPECT_LE(run.instrument.spoilt(), 1);
    EXPECT_GT(elapsed, 200 * 400);
    EXPECT_LT(elapsed, 248 * 420);
}

// A reply to 255, an exception to the read at 1 and noise at 2: one instrument found by its
// ADD register, the exception and the noise reported (2 asked once more, in case the noise
// was a slow answer spoilt), and no setting tried after the one at which something answered.
TEST(InstrumentSearch, JudgesWhatComesBack) {
    SearchRun run([](const Bytes& request) -> Bytes {
        switch (request[0]) {
        case 255:
            return fromHex(fixtures::ReplyA);
        case 1:
            return fromHex("01 83 02 C0 F1");
        case 2:
            return fromHex("13 F7 00 5A 9C 21 E4 08 77");
        default:
            return {};
        }
    });
    run.run({line("115200,N,8,1"), line("57600,N,8,1")});

    ASSERT_EQ(run.found.size(), 1U);
    EXPECT_EQ(run.found[0].address, 1);
    EXPECT_TRUE(run.found[0].answers255);
    ASSERT_EQ(run.summary->settings.size(), 1U);
    const SettingReport& report = run.summary->settings[0];
    ASSERT_EQ(report.exceptions.size(), 1U);
    EXPECT_EQ(report.exceptions[0].first, 1);
    EXPECT_EQ(report.exceptions[0].second, 0x02);
    EXPECT_EQ(report.garbledAddresses, 1);
    auto expected = searchOrder();
    expected.insert(expected.begin() + 3, 2);
    EXPECT_EQ(run.addressesPolled(), expected);
}

// Settings the port refuses are said so, nothing is sent at them, and the search goes on. At
// a setting where nothing comes back each address costs only the time to an answer's first
// byte: at 9600, 9 ms of request, a fast instrument's 20 ms and an adapter's 20 ms.
TEST(InstrumentSearch, SkipsRefusedSettingsAndKeepsASilentOneShort) {
    SearchRun run;
    run.port.refusedSettings = {QStringLiteral("19200,E,8,1"), QStringLiteral("9600,N,7,1")};
    const qint64 elapsed = run.run({line("19200,E,8,1"), line("9600,N,7,1"), line("9600,N,8,1")});

    const SearchSummary& summary = *run.summary;
    ASSERT_EQ(summary.settings.size(), 3U);
    EXPECT_TRUE(summary.settings[0].refused());
    EXPECT_TRUE(summary.settings[1].refused());
    EXPECT_FALSE(summary.settings[2].refused());
    EXPECT_EQ(run.started, (std::vector<LineSettings>{line("9600,N,8,1")}));
    EXPECT_TRUE(summary.found.empty());
    EXPECT_TRUE(summary.failure.isEmpty());
    EXPECT_EQ(run.addressesPolled(), searchOrder());
    EXPECT_EQ(run.search.pollsDone(), run.search.pollsInAll());
    EXPECT_EQ(elapsed, 248 * 49);
    EXPECT_EQ(summary.elapsedMs, 248 * 49);
    EXPECT_EQ(summaryText(QStringLiteral("COM2"), summary),
              QStringLiteral("no instrument answered on COM2 (3 line settings, 12.2 s); 2 "
                             "settings refused by the port and skipped: 19200,E,8,1, "
                             "9600,N,7,1"));
    EXPECT_EQ(settingReportLines(summary.settings[2]),
              QStringList{QStringLiteral("9600,N,8,1: nothing answered (12.2 s)")});
}

// Cancelled, the search stops at once and lets go of the port.
TEST(InstrumentSearch, CancelLetsGoOfThePortAtOnce) {
    SearchRun run;
    run.search.start(Device, {line("9600,N,8,1")}, EchoMode::Off);
    run.timers.advance(1000);
    ASSERT_GE(run.instrument.requests().size(), 20U);
    run.search.cancel();
    ASSERT_TRUE(run.summary);
    EXPECT_TRUE(run.summary->cancelled);
    EXPECT_FALSE(run.port.portOpen());
    const std::size_t sent = run.instrument.requests().size();
    run.timers.advance(1000);
    EXPECT_EQ(run.instrument.requests().size(), sent);
}

// A port that fails under the search ends it with the reason; one that cannot be opened at
// all ends it before anything is sent.
TEST(InstrumentSearch, APortThatFailsEndsTheSearchWithTheReason) {
    SearchRun run;
    run.search.start(Device, {line("9600,N,8,1"), line("19200,N,8,1")}, EchoMode::Off);
    run.timers.advance(300);
    run.port.raise(CommEvent::PortLost);
    ASSERT_TRUE(run.summary);
    EXPECT_TRUE(run.summary->failure.contains(QStringLiteral("was lost")))
        << run.summary->failure.toStdString();

    SearchRun missing;
    missing.port.refuseOpens(PortError::NoDevice, QStringLiteral("No such file or directory"));
    missing.run({line("9600,N,8,1")});
    EXPECT_EQ(missing.summary->failure,
              QStringLiteral("cannot open /dev/ttyUSB0: No such file or directory"));
    EXPECT_TRUE(missing.started.empty());
    EXPECT_TRUE(missing.instrument.requests().empty());
}

} // namespace tirno::testing
