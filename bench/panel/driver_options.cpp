/*
 * Turns the command line into a DriverOptions in one left-to-right pass: plain flags are taken
 * first, and anything else consumes the next argument as its value. The first unusable option
 * prints the usage to standard error and ends the parse without a result, so the caller never sees
 * half-filled options. A repeated option replaces the earlier value, except --resident-at, whose
 * counts add up.
 */
#include "driver_options.h"

#include <QTextStream>
#include <cstdio>

namespace tirno::bench {
namespace {

constexpr const char* Usage =
    "Usage: tirno-bench-panel [--device DEV] [--delay MS] [--address A] [--warmup N]\n"
    "                         [--polls N] [--seconds S] [--resident-at N,N,...]\n"
    "                         [--count-paints] [--hidden] [--monitor] [--x-server-pid PID]\n"
    "Shows the real panel, sets Delay and Address, clicks \"Begain\" and prints the CPU time,\n"
    "wall time and counts of a window of N valid replies (and the X server's CPU time over it,\n"
    "given its PID). Without --device it polls a reply responder on a new pseudo-terminal and\n"
    "also prints the latency from each reply to its fields written and to its drawing.\n";

// Empty, non-decimal or overflowing text is told from a real 0 by ok, not by the value; negative
// numbers are refused as well.
std::optional<long> number(const QString& text) {
    bool ok = false;
    const long value = text.toLong(&ok);
    return ok && value >= 0 ? std::optional<long>(value) : std::nullopt;
}

} // namespace

std::optional<DriverOptions> parseDriverOptions(const QStringList& arguments) {
    DriverOptions options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& name = arguments[i];
        if (name == QLatin1String("--count-paints")) {
            options.countPaints = true;
            continue;
        }
        if (name == QLatin1String("--hidden")) {
            options.hidden = true;
            continue;
        }
        if (name == QLatin1String("--monitor")) {
            options.monitor = true;
            continue;
        }
        // A name in last place has no value after it, so it ends here like --help; this keeps the
        // ++i below inside the list.
        if (name == QLatin1String("--help") || i + 1 >= arguments.size()) {
            std::fputs(Usage, stderr);
            return std::nullopt;
        }
        const QString value = arguments[++i];
        bool usable = true;
        if (name == QLatin1String("--device")) {
            options.device = value;
        } else if (name == QLatin1String("--delay")) {
            options.delay = value;
        } else if (name == QLatin1String("--address")) {
            options.address = value;
        } else if (name == QLatin1String("--warmup")) {
            const auto count = number(value);
            usable = count.has_value();
            options.warmup = count.value_or(0);
        } else if (name == QLatin1String("--polls")) {
            const auto count = number(value);
            usable = count.has_value() && *count > 0;
            options.polls = count.value_or(0);
        } else if (name == QLatin1String("--seconds")) {
            options.seconds = value.toDouble(&usable);
        } else if (name == QLatin1String("--x-server-pid")) {
            const auto pid = number(value);
            usable = pid.has_value() && *pid > 0;
            options.xServerPid = pid.value_or(0);
        } else if (name == QLatin1String("--resident-at")) {
            // One bad part spoils the whole list: "100,x" pushes 100 and 0 but leaves usable
            // false, and the options are dropped below. An empty part, as in "100,,200", is bad
            // too.
            for (const QString& part : value.split(QLatin1Char(','))) {
                const auto count = number(part);
                usable = usable && count.has_value();
                options.residentAt.push_back(count.value_or(0));
            }
        } else {
            usable = false;
        }
        if (!usable) {
            std::fprintf(stderr, "tirno-bench-panel: bad option %s %s\n%s", qPrintable(name),
                         qPrintable(value), Usage);
            return std::nullopt;
        }
    }
    return options;
}

} // namespace tirno::bench
