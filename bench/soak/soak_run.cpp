/*
 * Starts the panel through its own controls, then samples its counters and memory from a timer.
 * The first sample past the warm-up becomes the baseline, and later ones are kept by polls sent,
 * not by time.
 */
#include "soak_run.h"

#include "resident_memory.h"

#include <QCoreApplication>
#include <algorithm>

namespace tirno::soak {
namespace {

constexpr int WatchIntervalMs = 100;
constexpr int Tenths = 10;

} // namespace

SoakRun::SoakRun(PanelWindow& window, std::int64_t polls, std::int64_t warmUpPolls)
    : window_(window), polls_(polls), warmUpPolls_(warmUpPolls) {
    connect(&watch_, &QTimer::timeout, this, &SoakRun::look);
}

void SoakRun::start(const QString& delayMs) {
    const PanelControls& c = window_.controls();
    c.Text30->setText(delayMs);
    // Must come before clock_.start(): now() gives 0 seconds while the clock is invalid.
    startUp_ = now();
    clock_.start();
    c.Command2->click();
    watch_.start(WatchIntervalMs);
}

void SoakRun::look() {
    const Checkpoint seen = now();
    if (checkpoints_.empty()) {
        if (seen.out >= warmUpPolls_) {
            checkpoints_.push_back(seen);
        }
        return;
    }
    // With 100,000 polls and 2,000 of warm-up the step is 9,800, counted from the last kept
    // reading; the floor of 1 covers short runs.
    const std::int64_t step = std::max<std::int64_t>(1, (polls_ - warmUpPolls_) / Tenths);
    if (seen.out >= checkpoints_.back().out + step || seen.out >= polls_) {
        checkpoints_.push_back(seen);
    }
    if (seen.out >= polls_) {
        watch_.stop();
        window_.controls().Command3->click();
        QCoreApplication::quit();
    }
}

Checkpoint SoakRun::now() const {
    const PollCounters& counters = window_.counters();
    return {counters.OutCount, counters.InCount, residentKiB(),
            clock_.isValid() ? static_cast<double>(clock_.elapsed()) / 1000.0 : 0.0};
}

} // namespace tirno::soak
