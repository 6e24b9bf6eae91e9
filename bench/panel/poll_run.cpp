#include "poll_run.h"

#include <QCoreApplication>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tirno::bench {
namespace {

constexpr int ExposedCheckMs = 10;

// Nearest-rank percentile, sorting its own copy. With 5 samples, 0.50 gives ceil(2.5) = 3, the
// third smallest, and 1.0 gives the largest. The clamp keeps the rank at 1 or more, so the - 1
// cannot wrap around.
double percentile(std::vector<double> sorted, double fraction) {
    if (sorted.empty()) {
        return 0;
    }
    std::sort(sorted.begin(), sorted.end());
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * double(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

} // namespace

PollRun::PollRun(PanelWindow& window, CommFacility& comm, const DriverOptions& options,
                 const StampingCommFacility* stamps, const ReplyResponder* responder)
    : window_(window), options_(options), stamps_(stamps), responder_(responder) {
    // Qt calls slots in the order they were connected, so this must be connected after the panel's
    // own handler for afterEvent to see updated counters.
    connect(&comm, &CommFacility::onComm, this, &PollRun::afterEvent);
    deadline_.setSingleShot(true);
    deadline_.setTimerType(Qt::PreciseTimer);
    connect(&deadline_, &QTimer::timeout, this, &PollRun::closeWindow);
    latencyMicroseconds_.reserve(static_cast<std::size_t>(options.polls));
    drawnLatencyMicroseconds_.reserve(static_cast<std::size_t>(options.polls));
    if (options.countPaints) {
        QCoreApplication::instance()->installEventFilter(&paintCounter_);
    }
}

void PollRun::begin() {
    const QWindow* handle = window_.window()->windowHandle();
    if (!options_.hidden && (handle == nullptr || !handle->isExposed())) {
        QTimer::singleShot(ExposedCheckMs, this, &PollRun::begin);
        return;
    }
    const PanelControls& c = window_.controls();
    c.Text30->setText(options_.delay);
    c.Text17->setText(options_.address);
    deadline_.start(static_cast<int>(options_.seconds * 1000));
    c.Command2->click();
    if (options_.warmup == 0) {
        openWindow();
    }
}

void PollRun::afterEvent() {
    const std::int64_t in = window_.counters().InCount;
    // Events that bring no new valid reply leave the In count unchanged and are skipped, as is
    // everything after closing.
    if (in == seenIn_ || closed_) {
        return;
    }
    seenIn_ = in;
    // The match is exact, so a count the run never reaches gets no line.
    for (const long at : options_.residentAt) {
        if (in == at) {
            residentKiB_.emplace_back(at, residentKiB());
        }
    }
    if (!opened_) {
        // With a warm-up of 20 and 100 polls, the mark is taken at reply 20, which is not measured
        // itself, and the window closes at reply 120.
        if (in >= options_.warmup) {
            openWindow();
        }
        return;
    }
    if (stamps_ != nullptr && responder_ != nullptr && stamps_->lastSequence()) {
        const auto written = responder_->writtenAt(*stamps_->lastSequence());
        latencyMicroseconds_.push_back(
            std::chrono::duration<double, std::micro>(stamps_->lastEmptiedAt() - written).count());
        // Kept until the next drawing, which takes the second sample.
        writtenNotDrawn_.push_back(written);
    }
    if (in - opened_->counters.InCount >= options_.polls) {
        closeWindow();
    }
}

void PollRun::afterDrawing() {
    const auto drawn = SteadyClock::now();
    // One drawing can show several replies; each gets its own sample against the same instant.
    for (const auto written : writtenNotDrawn_) {
        drawnLatencyMicroseconds_.push_back(
            std::chrono::duration<double, std::micro>(drawn - written).count());
    }
    writtenNotDrawn_.clear();
}

// These are running totals, meaningful only as the difference of two marks.
PollRun::Mark PollRun::mark() const {
    const double xServer =
        options_.xServerPid > 0 ? otherProcessCpuSeconds(options_.xServerPid) : 0.0;
    return {SteadyClock::now(), processCpuTime(), window_.counters(), xServer};
}

void PollRun::openWindow() {
    opened_ = mark();
    paintCounter_.setCounting(true);
    deadline_.start(static_cast<int>(options_.seconds * 1000));
}

void PollRun::closeWindow() {
    // Both the deadline and the reply count lead here; a second call would move the closing mark.
    if (closed_) {
        return;
    }
    closed_ = mark();
    paintCounter_.setCounting(false);
    // Keeps further ticks from sending polls while the quit takes effect.
    window_.pollTimer().stop();
    QCoreApplication::quit();
}

void PollRun::printFigures() const {
    std::printf("delay_ms %s\n", qPrintable(options_.delay));
    for (const auto& [at, kib] : residentKiB_) {
        std::printf("resident_kib_after_%ld %lld\n", at, static_cast<long long>(kib));
    }
    std::printf("resident_kib_end %lld\n", static_cast<long long>(residentKiB()));
    // The run ended before both marks were taken, for example when the deadline passed during the
    // warm-up.
    if (!opened_ || !closed_) {
        std::printf("valid_replies 0\n");
        return;
    }
    const auto valid = closed_->counters.InCount - opened_->counters.InCount;
    const auto sent = closed_->counters.OutCount - opened_->counters.OutCount;
    const double wall = secondsBetween(opened_->at, closed_->at);
    const double user = closed_->cpu.userSeconds - opened_->cpu.userSeconds;
    const double system = closed_->cpu.systemSeconds - opened_->cpu.systemSeconds;
    std::printf("valid_replies %lld\n", static_cast<long long>(valid));
    std::printf("polls_sent %lld\n", static_cast<long long>(sent));
    std::printf("wall_s %.4f\n", wall);
    std::printf("valid_per_s %.4f\n", wall > 0 ? double(valid) / wall : 0.0);
    std::printf("user_s %.4f\nsys_s %.4f\n", user, system);
    // For example, 0.5 s of CPU time over 10000 replies prints 50.00.
    std::printf("cpu_us_per_valid %.2f\n", valid > 0 ? (user + system) * 1e6 / double(valid) : 0.0);
    std::printf("cpu_percent %.3f\n", wall > 0 ? 100 * (user + system) / wall : 0.0);
    std::printf("wakeups %ld\n", closed_->cpu.voluntarySwitches - opened_->cpu.voluntarySwitches);
    if (options_.xServerPid > 0) {
        const double xServer = closed_->xServerSeconds - opened_->xServerSeconds;
        std::printf("x_server_cpu_us_per_valid %.2f\n",
                    valid > 0 ? xServer * 1e6 / double(valid) : 0.0);
    }
    printLatency("latency", latencyMicroseconds_);
    printLatency("drawn_latency", drawnLatencyMicroseconds_);
    for (const auto& [widget, paints] : paintCounter_.paints()) {
        std::printf("paints_per_valid_%s %.3f\n", qPrintable(widget),
                    valid > 0 ? double(paints) / double(valid) : 0.0);
    }
}

void PollRun::printLatency(const char* name, const std::vector<double>& samples) const {
    // Without a responder there are no samples, and no line is printed rather than a misleading
    // zero.
    if (samples.empty()) {
        return;
    }
    std::printf("%s_samples %zu\n", name, samples.size());
    std::printf("%s_us_p50 %.1f\n", name, percentile(samples, 0.50));
    std::printf("%s_us_p99 %.1f\n", name, percentile(samples, 0.99));
    std::printf("%s_us_max %.1f\n", name, percentile(samples, 1.0));
}

} // namespace tirno::bench
