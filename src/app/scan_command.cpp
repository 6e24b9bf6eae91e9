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
#include <cstdio>

namespace tirno {
namespace {

// The panel's boxes at start-up: the search begins where the panel would.
const QString StartupSettings = QStringLiteral("9600,N,8,1");

void print(FILE* stream, const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stream);
    std::fflush(stream);
}

void progress(const QString& line) {
    print(stderr, QStringLiteral("scan: ") + line);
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

    const auto plan = searchPlan(parseLineSettings(StartupSettings));
    progress(searchStartText(port, device, plan));
    search.start(device, plan, options.echo);
    if (search.running()) {
        QCoreApplication::exec();
    }
    // Interrupted (Ctrl+C): what was found still counts, and the port is closed.
    search.cancel();
    return exitCode;
}

} // namespace tirno
