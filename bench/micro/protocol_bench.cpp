// The protocol core's share of one poll: building the request, testing and decoding a reply
// that libmodbus wrote, and turning the decoded values into the texts the panel shows. Also
// the table-driven CRC against the bit-by-bit reference, whose ratio is printed at the end
// (both measured in this one run).

#include "fixtures/hex.h"
#include "fixtures/libmodbus_replies.h"
#include "protocol/crc16.h"
#include "protocol/poll_reply.h"
#include "protocol/reading_view.h"
#include "protocol/requests.h"
#include "protocol/text_forms.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

const std::vector<std::uint8_t>& replyA() {
    static const std::vector<std::uint8_t> reply = fromHex(fixtures::ReplyA);
    return reply;
}

// The CRC of a poll reply covers everything but its own two bytes.
constexpr std::int16_t ReplyCrcCount = 103;

void buildPollRequest(benchmark::State& state) {
    std::uint8_t address = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(address);
        auto frame = tirno::buildPollRequest(address);
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(buildPollRequest);

void examinePollReply(benchmark::State& state) {
    const auto& reply = replyA();
    for (auto _ : state) {
        auto verdict = tirno::examinePollReply(reply);
        benchmark::DoNotOptimize(verdict);
    }
}
BENCHMARK(examinePollReply);

void decodeReply(benchmark::State& state) {
    const auto& reply = replyA();
    for (auto _ : state) {
        auto view = tirno::decodeReply(reply);
        benchmark::DoNotOptimize(view);
    }
}
BENCHMARK(decodeReply);

// Every text one reply can put on the panel: the live fields, the settings and the six
// correction values (the last two groups only when a refresh is armed).
void formatReadingView(benchmark::State& state) {
    const tirno::ReadingView view = *tirno::decodeReply(replyA());
    for (auto _ : state) {
        benchmark::DoNotOptimize(tirno::formatTenths(view.DisplayValue));
        benchmark::DoNotOptimize(tirno::formatTenths(view.LinearCorrectionValue));
        for (const std::uint64_t plain :
             {std::uint64_t{view.AD_TOTO}, std::uint64_t{view.AD_GAIN}, std::uint64_t{view.AD_OFFT},
              std::uint64_t{view.frequ}, std::uint64_t{view.mode}, std::uint64_t{view.BAUD},
              std::uint64_t{view.ADD}, std::uint64_t{view.DS_H}, std::uint64_t{view.DS_L}}) {
            benchmark::DoNotOptimize(tirno::formatPlain(plain));
        }
        for (const std::uint16_t correction : view.corrections) {
            benchmark::DoNotOptimize(tirno::formatPlain(correction));
        }
    }
}
BENCHMARK(formatReadingView);

void crc16Table(benchmark::State& state) {
    const auto& reply = replyA();
    for (auto _ : state) {
        auto crc = tirno::crc16(reply, ReplyCrcCount);
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(state.iterations() * ReplyCrcCount);
}
BENCHMARK(crc16Table);

void crc16BitByBit(benchmark::State& state) {
    const auto& reply = replyA();
    for (auto _ : state) {
        auto crc = tirno::crc16BitByBit(reply, ReplyCrcCount);
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(state.iterations() * ReplyCrcCount);
}
BENCHMARK(crc16BitByBit);

// Prints as usual and keeps each benchmark's CPU time per iteration for the ratio.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    // Plain text: the figures are read back by the bench scripts.
    RecordingReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            nanoseconds_[run.benchmark_name()] = run.GetAdjustedCPUTime();
        }
    }
    double nanoseconds(const std::string& name) const {
        const auto found = nanoseconds_.find(name);
        return found == nanoseconds_.end() ? 0.0 : found->second;
    }

private:
    std::map<std::string, double> nanoseconds_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double table = reporter.nanoseconds("crc16Table");
    const double bitByBit = reporter.nanoseconds("crc16BitByBit");
    if (table > 0 && bitByBit > 0) {
        std::printf("crc16 over %d bytes: bit by bit %.1f ns, table %.1f ns, ratio %.1fx\n",
                    ReplyCrcCount, bitByBit, table, bitByBit / table);
    }
    benchmark::Shutdown();
    return 0;
}
