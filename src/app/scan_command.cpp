#include "scan_command.h"

#include "link/line/qt_comm_facility.h"
#include "link/traffic/frame_trace.h"
#include "link/traffic/traffic_tap.h"
#include "quit_on_signals.h"
#include "tools/search/instrument_search.h"
#include "tools/search/search_plan.h"
#include "tools/search/search_report.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTextStream>
#include <csignal>
#include <cstdio>

namespace tirno {
namespace {

void print(FILE* stream, const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stream);
    std::fflush(stream);
}

void progress(const QString& line) {
    print(stderr, QStringLiteral("scan: ") + line);
}

// A shell reports a command ended by signal N with the status 128 + N.
constexpr int SignalExitBase = 128;

QString signalName(int signal) {
    switch (signal) {
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QStringLiteral("signal %1").arg(signal);
    }
}

} // namespace

std::optional<QString> scanDevice(const QString& port, const PortDirectory& ports) {
    if (port.isEmpty()) {
        return std::nullopt;
    }
    static const QRegularExpression comEntry(QStringLiteral("^COM([0-9]+)$"));
    const auto entry = comEntry.match(port);
    if (!entry.hasMatch()) {
        return port;
    }
    // "COM3" gives entry 3. "COM0" and a number too large for int, which toInt turns into 0, both
    // fail the range check.
    const int number = entry.captured(1).toInt();
    if (number < 1 || number > PortDirectory::EntryCount) {
        return std::nullopt;
    }
    return ports.deviceFor(number);
}

int runScan(const CommandLine& options, const PortDirectory& ports, int argc, char* argv[]) {
    const QString port = options.scanPort;
    const QString device = scanDevice(port, ports).value_or(port);
    QCoreApplication app(argc, argv);
    const QuitOnSignals quitOnSignals;

    QtCommFacility serialPort;
    TrafficTap tap(serialPort);
    QTextStream traceErr(stderr);
    FrameTrace trace(traceErr);
    if (options.trace) {
        tap.addObserver(trace);
    }
    InstrumentSearch search(tap);
    search.setResponseTimeoutMs(options.responseTimeoutMs);
    if (options.trace) {
        search.setTrafficObserver(&tap);
    }
    int exitCode = 1;
    QObject::connect(&search, &InstrumentSearch::settingEnded, [](const SettingReport& report) {
        for (const QString& line : settingReportLines(report)) {
            progress(line);
        }
    });
    QObject::connect(
        &search, &InstrumentSearch::instrumentFound,
        [&](const FoundInstrument& instrument) { print(stdout, foundLine(port, instrument)); });
    QObject::connect(&search, &InstrumentSearch::finished, [&](const SearchSummary& summary) {
        progress(summaryText(port, summary));
        exitCode = summary.found.empty() ? 1 : 0;
        QCoreApplication::quit();
    });

    // The search begins where the panel would: at the line its boxes hold at start.
    const auto start = parseLineSettings(options.presets.lineSettingsText());
    const auto plan =
        options.scanSpeeds ? searchPlanAt(start, *options.scanSpeeds) : searchPlan(start);
    const auto addresses = options.scanAddresses.value_or(searchAddresses());
    progress(searchStartText(port, device, plan, addresses));
    search.start(device, plan, options.echo, addresses);
    if (search.running()) {
        QCoreApplication::exec();
    }
    // Interrupted (Ctrl+C, a kill): the port is closed, the FOUND lines printed so far stand,
    // and the exit status is the shell's for a command ended by that signal, so that a
    // script can tell a stopped search from one that found nothing.
    search.cancel();
    if (const int signal = quitOnSignals.caught(); signal != 0) {
        progress(QStringLiteral("stopped by %1").arg(signalName(signal)));
        return SignalExitBase + signal;
    }
    return exitCode;
}

} // namespace tirno
