// The search for an instrument over real pseudo-terminals and the real QSerialPort facility:
// against tirno-sim, and against a scripted instrument for what comes back (libmodbus's reply
// to 255 or to its own address only, an exception, noise) and for a silent line.

#include "fixtures/hex.h"
#include "fixtures/libmodbus_replies.h"
#include "link/line/qt_comm_facility.h"
#include "protocol/hex_text.h"
#include "robustness/simulated_instrument.h"
#include "scripted_instrument.h"
#include "tools/search/instrument_search.h"
#include "tools/search/search_timing.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

namespace tirno::testing {
namespace {

// The documented polls of addresses 255 and 1.
const Bytes PollOf255 = fromHex("FF 03 00 14 00 32 91 C5");
const Bytes PollOf1 = fromHex("01 03 00 14 00 32 84 1B");
const Bytes ReadOfTheBlock = fromHex("03 00 14 00 32");

LineSettings line(const char* text) {
    return *parseLineSettings(QString::fromLatin1(text));
}

// One search run to its end, with everything it reported.
struct SearchRun {
    QtCommFacility port;
    InstrumentSearch search{port};
    std::vector<FoundInstrument> found;
    std::vector<LineSettings> started;
    std::optional<SearchSummary> summary;

    SearchRun() {
        QObject::connect(&search, &InstrumentSearch::instrumentFound,
                         [this](const FoundInstrument& f) { found.push_back(f); });
        QObject::connect(&search, &InstrumentSearch::settingStarted,
                         [this](const LineSettings& s) { started.push_back(s); });
        QObject::connect(&search, &InstrumentSearch::finished,
                         [this](const SearchSummary& s) { summary = s; });
    }

    void start(const QString& device, std::vector<LineSettings> plan) {
        search.start(device, std::move(plan), EchoMode::Auto);
    }
    // Runs the event loop until `condition` holds or `limitMs` passed.
    static bool waitUntil(const std::function<bool()>& condition, int limitMs) {
        const QDeadlineTimer deadline(limitMs);
        while (!condition() && !deadline.hasExpired()) {
            QEventLoop loop;
            QTimer::singleShot(10, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return condition();
    }
    bool run(const QString& device, std::vector<LineSettings> plan, int limitMs = 60000) {
        start(device, std::move(plan));
        return waitUntil([this] { return summary.has_value(); }, limitMs);
    }
};

std::vector<int> addressesOf(const std::vector<Bytes>& requests) {
    std::vector<int> addresses;
    for (const Bytes& request : requests) {
        addresses.push_back(request.at(0));
    }
    return addresses;
}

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

} // namespace

// tirno-sim answers 255 and its address 7, and logs every frame whose CRC holds: all 248
// polls of the setting, in order, reads of the polled block and nothing else.
TEST(InstrumentSearch, PollsWithReadsOnly255ThenOneTo247) {
    robustness::SimulatedInstrument sim({"--address", "7"});
    SearchRun run;
    ASSERT_TRUE(run.run(sim.device(), {line("9600,N,8,1"), line("19200,N,8,1")}));

    const std::vector<Bytes> requests = sim.traffic().requests;
    EXPECT_EQ(addressesOf(requests), searchOrder());
    for (const Bytes& request : requests) {
        EXPECT_TRUE(readsTheBlock(request)) << toHexText(request);
    }
    EXPECT_EQ(requests.at(0), PollOf255);
    EXPECT_EQ(requests.at(1), PollOf1);
    // Found by its answer to 255, with the address its ADD register holds, and once only
    // though it answered 7 too; the setting that answered is the last one tried.
    ASSERT_EQ(run.found.size(), 1U);
    EXPECT_EQ(run.found[0].address, 7);
    EXPECT_TRUE(run.found[0].answers255);
    EXPECT_EQ(run.found[0].settings, line("9600,N,8,1"));
    EXPECT_EQ(run.summary->settings.size(), 1U);
    EXPECT_EQ(run.summary->found.size(), 1U);
    EXPECT_FALSE(run.summary->cancelled);
}

// An instrument that answers its own address only (libmodbus's reply as slave 1): the
// sweep finds it, at the address its reply carries.
TEST(InstrumentSearch, FindsAnInstrumentThatDoesNotAnswer255) {
    ScriptedInstrument instrument([](const Bytes& request) {
        return request == PollOf1 ? fromHex(fixtures::ReplyA) : Bytes{};
    });
    SearchRun run;
    ASSERT_TRUE(run.run(instrument.device(), {line("57600,N,8,1")}));

    ASSERT_EQ(run.found.size(), 1U);
    EXPECT_EQ(run.found[0].address, 1);
    EXPECT_FALSE(run.found[0].answers255);
    EXPECT_EQ(run.found[0].settings, line("57600,N,8,1"));
}

// The pseudo-terminal refuses parity E (from no parity) and 7 data bits; the search says
// so, sends nothing at them and goes on. At a setting where nothing comes back each
// address costs the time to an answer's first byte, not a whole reply's line time.
TEST(InstrumentSearch, SkipsRefusedSettingsAndKeepsASilentOneShort) {
    ScriptedInstrument silent;
    SearchRun run;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(
        run.run(silent.device(), {line("19200,E,8,1"), line("9600,N,7,1"), line("9600,N,8,1")}));
    const qint64 elapsed = clock.elapsed();

    const SearchSummary& summary = *run.summary;
    ASSERT_EQ(summary.settings.size(), 3U);
    EXPECT_TRUE(summary.settings[0].refused());
    EXPECT_TRUE(summary.settings[1].refused());
    EXPECT_FALSE(summary.settings[2].refused());
    EXPECT_FALSE(summary.settings[0].refusedBecause.isEmpty());
    EXPECT_EQ(run.started, (std::vector<LineSettings>{line("9600,N,8,1")}));
    EXPECT_TRUE(summary.found.empty());
    EXPECT_TRUE(summary.failure.isEmpty());
    EXPECT_EQ(addressesOf(silent.requests()), searchOrder());
    EXPECT_EQ(run.search.pollsDone(), run.search.pollsInAll());

    // 248 addresses at 9600: 44 ms each to the first byte, 160 ms each for whole replies.
    const LineSettings at9600 = line("9600,N,8,1");
    EXPECT_GE(elapsed, static_cast<qint64>(silentSettingMs(at9600)));
    EXPECT_LT(elapsed, static_cast<qint64>(1.5 * silentSettingMs(at9600)));
    EXPECT_LT(1.5 * silentSettingMs(at9600), 248 * replyDueMs(at9600));
}

// A reply to 255 (libmodbus's, slave 1, ADD 1), an exception to the read at 1 and noise
// at 2: one instrument found by its ADD register, the exception and the noise reported, and
// no setting tried after the one at which something answered.
TEST(InstrumentSearch, JudgesWhatComesBack) {
    ScriptedInstrument instrument([](const Bytes& request) -> Bytes {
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
    SearchRun run;
    ASSERT_TRUE(run.run(instrument.device(), {line("115200,N,8,1"), line("57600,N,8,1")}));

    ASSERT_EQ(run.found.size(), 1U);
    EXPECT_EQ(run.found[0].address, 1);
    EXPECT_TRUE(run.found[0].answers255);
    const SearchSummary& summary = *run.summary;
    ASSERT_EQ(summary.settings.size(), 1U);
    const SettingReport& report = summary.settings[0];
    ASSERT_EQ(report.exceptions.size(), 1U);
    EXPECT_EQ(report.exceptions[0].first, 1);
    EXPECT_EQ(report.exceptions[0].second, 0x02);
    EXPECT_EQ(report.garbledAddresses, 1);
    EXPECT_EQ(instrument.requests().size(), 248U);
}

// Cancelled, the search stops at once and lets go of the port: another program may open it.
TEST(InstrumentSearch, CancelLetsGoOfThePortAtOnce) {
    ScriptedInstrument silent;
    SearchRun run;
    run.start(silent.device(), {line("9600,N,8,1")});
    ASSERT_TRUE(run.waitUntil([&] { return silent.requests().size() >= 20; }, 10000));
    run.search.cancel();
    ASSERT_TRUE(run.summary);
    EXPECT_TRUE(run.summary->cancelled);
    EXPECT_FALSE(run.port.portOpen());
    const std::size_t sent = silent.requests().size();
    run.waitUntil([] { return false; }, 300);
    EXPECT_EQ(silent.requests().size(), sent);

    QtCommFacility other;
    other.setCommPort(silent.device());
    other.setPortOpen(true);
    EXPECT_TRUE(other.portOpen()) << other.lastErrorText().toStdString();
}

// A port that fails under the search ends it with the reason; one that cannot be opened at
// all ends it before anything is sent.
TEST(InstrumentSearch, APortThatFailsEndsTheSearchWithTheReason) {
    ScriptedInstrument instrument;
    SearchRun run;
    run.start(instrument.device(), {line("9600,N,8,1"), line("19200,N,8,1")});
    ASSERT_TRUE(run.waitUntil([&] { return instrument.requests().size() >= 5; }, 10000));
    instrument.hangUp();
    ASSERT_TRUE(run.waitUntil([&] { return run.summary.has_value(); }, 10000));
    EXPECT_TRUE(run.summary->failure.contains(QStringLiteral("was lost")))
        << run.summary->failure.toStdString();

    SearchRun missing;
    ASSERT_TRUE(missing.run(QStringLiteral("/dev/tirno-no-such-device"), {line("9600,N,8,1")}));
    EXPECT_TRUE(missing.summary->failure.startsWith(
        QStringLiteral("cannot open /dev/tirno-no-such-device: ")))
        << missing.summary->failure.toStdString();
    EXPECT_TRUE(missing.started.empty());
}

} // namespace tirno::testing
