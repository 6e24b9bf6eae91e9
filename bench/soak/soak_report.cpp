/*
 * Turns a run's checkpoints into two tables and a verdict on memory. The first checkpoint, taken
 * after warm-up, is the baseline and the last one is the end, so growth during start-up is printed
 * but not judged. Messages are counted and listed without touching the returned verdict; the
 * caller has to check them itself.
 */
#include "soak_report.h"

namespace tirno::soak {
namespace {

double mebibytes(std::int64_t kib) {
    return static_cast<double>(kib) / 1024.0;
}

} // namespace

bool printReport(std::FILE* out, const SoakRun& run, const QStringList& messages) {
    const auto& checkpoints = run.checkpoints();
    // front() and back() below need at least one checkpoint, and a run without any must not pass
    // as flat.
    if (checkpoints.empty()) {
        std::fprintf(out, "no poll went out: the panel never warmed up\n");
        return false;
    }
    std::fprintf(out, "| %8s | %10s | %10s | %10s |\n", "seconds", "Out", "In", "RSS MiB");
    std::fprintf(out, "|---------:|-----------:|-----------:|-----------:|\n");
    for (const Checkpoint& point : checkpoints) {
        std::fprintf(out, "| %8.1f | %10lld | %10lld | %10.1f |\n", point.seconds,
                     static_cast<long long>(point.out), static_cast<long long>(point.in),
                     mebibytes(point.residentKiB));
    }

    const Checkpoint& warm = checkpoints.front();
    const Checkpoint& last = checkpoints.back();
    // Signed, so a set that shrank gives a negative growth and counts as flat; growth of exactly
    // 1024 KiB still passes.
    const std::int64_t growth = last.residentKiB - warm.residentKiB;
    const bool flat = growth <= FlatGrowthKiB;
    // The start-up reading precedes the clock and has 0 seconds, so this time includes the
    // warm-up, as last.out does.
    const double pollSeconds = last.seconds - run.startUp().seconds;
    std::fprintf(out, "\n| %-34s | %14s |\n", "figure", "value");
    std::fprintf(out, "|:-----------------------------------|---------------:|\n");
    std::fprintf(out, "| %-34s | %14lld |\n", "polls sent (Out)", static_cast<long long>(last.out));
    std::fprintf(out, "| %-34s | %14lld |\n", "replies accepted (In)",
                 static_cast<long long>(last.in));
    // One column narrower than the other rows because the percent sign fills the fourteenth.
    std::fprintf(out, "| %-34s | %13.2f%% |\n", "In / Out",
                 last.out > 0 ? 100.0 * static_cast<double>(last.in) / static_cast<double>(last.out)
                              : 0.0);
    std::fprintf(out, "| %-34s | %14.1f |\n", "polls per second",
                 pollSeconds > 0 ? static_cast<double>(last.out) / pollSeconds : 0.0);
    std::fprintf(out, "| %-34s | %14.1f |\n", "RSS before the first poll, MiB",
                 mebibytes(run.startUp().residentKiB));
    std::fprintf(out, "| %-34s | %14.1f |\n", "RSS at start (after warm-up), MiB",
                 mebibytes(warm.residentKiB));
    std::fprintf(out, "| %-34s | %14.1f |\n", "RSS at end, MiB", mebibytes(last.residentKiB));
    std::fprintf(out, "| %-34s | %14lld |\n", "RSS growth start to end, KiB",
                 static_cast<long long>(growth));
    std::fprintf(out, "| %-34s | %14s |\n", "RSS", flat ? "flat" : "GREW");
    std::fprintf(out, "| %-34s | %14lld |\n", "messages shown",
                 static_cast<long long>(messages.size()));
    for (const QString& message : messages) {
        std::fprintf(out, "message: %s\n", qPrintable(message));
    }
    return flat;
}

} // namespace tirno::soak
