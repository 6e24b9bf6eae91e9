#include "command_line.h"

#include "link/line/response_timeout.h"
#include "link/ports/port_directory.h"
#include "scan_command.h"

#include <QCommandLineParser>
#include <cstdio>
#include <optional>

namespace tirno {
namespace {

constexpr int UsageError = 2;

void print(FILE* stream, const QString& text) {
    std::fputs(qPrintable(text), stream);
    std::fflush(stream);
}

int usageError(const QString& complaint) {
    print(stderr, QStringLiteral("tirno: %1\nTry 'tirno --help'.\n").arg(complaint));
    return UsageError;
}

const QCommandLineOption* optionNamed(const QList<QCommandLineOption>& options,
                                      const QString& name) {
    for (const QCommandLineOption& option : options) {
        if (option.names().contains(name)) {
            return &option;
        }
    }
    return nullptr;
}

// The first usage error in `arguments` (program name first), naming what was typed as it was
// typed: QCommandLineParser names an unknown option without its dashes and takes an argument
// that is no option without complaint. Long options are "--name", "--name=value" or "--name
// value"; the short ones "-h" and "-v" stand alone.
std::optional<QString> usageProblem(const QStringList& arguments,
                                    const QList<QCommandLineOption>& options) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--")) {
            if (i + 1 < arguments.size()) {
                return QStringLiteral("unexpected argument '%1'").arg(arguments.at(i + 1));
            }
            continue;
        }
        if (argument.startsWith(QLatin1String("--"))) {
            const qsizetype equals = argument.indexOf(QLatin1Char('='));
            const QString typed = equals < 0 ? argument : argument.left(equals);
            const QString name = typed.mid(2);
            const QCommandLineOption* option =
                name.size() < 2 ? nullptr : optionNamed(options, name);
            if (option == nullptr) {
                return QStringLiteral("unknown option '%1'").arg(typed);
            }
            const bool takesValue = !option->valueName().isEmpty();
            if (takesValue && equals < 0 && ++i == arguments.size()) {
                return QStringLiteral("option '%1' needs a value: %2")
                    .arg(typed, option->valueName());
            }
            if (!takesValue && equals >= 0) {
                return QStringLiteral("option '%1' takes no value").arg(typed);
            }
            continue;
        }
        if (argument.size() > 1 && argument.startsWith(QLatin1Char('-'))) {
            if (argument.size() != 2 || optionNamed(options, argument.mid(1)) == nullptr) {
                return QStringLiteral("unknown option '%1'").arg(argument);
            }
            continue;
        }
        return QStringLiteral("unexpected argument '%1'").arg(argument);
    }
    return std::nullopt;
}

// QCommandLineParser takes the program name from the application object, which does not
// exist yet while the command line is parsed.
QString helpTextOf(const QCommandLineParser& parser) {
    QString text = parser.helpText();
    text.replace(QStringLiteral("Usage: <executable_name>"), QStringLiteral("Usage: tirno"));
    return text;
}

std::optional<int> entryNumber(const QString& text) {
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    if (!isNumber || number < 1 || number > PortDirectory::EntryCount) {
        return std::nullopt;
    }
    return number;
}

std::optional<EchoMode> echoModeNamed(const QString& name) {
    if (name == QLatin1String("auto")) {
        return EchoMode::Auto;
    }
    if (name == QLatin1String("on")) {
        return EchoMode::On;
    }
    if (name == QLatin1String("off")) {
        return EchoMode::Off;
    }
    return std::nullopt;
}

} // namespace

std::variant<CommandLine, int> parseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("TIRNO: watch, tune, configure and linearise a Modbus RTU instrument "
                       "over a serial line."));
    const QCommandLineOption help({"h", "help"}, QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({"v", "version"},
                                     QStringLiteral("Show the version and exit."));
    const QCommandLineOption com(
        QStringLiteral("com"),
        QStringLiteral(
            "Make Port list entry COMN open DEVICE (N is 1 to 6), e.g. "
            "--com 1=/dev/ttyUSB0, for this run only. Repeatable. Otherwise COMN opens its "
            "stored assignment (--assign), or /dev/ttyS<N-1>."),
        QStringLiteral("N=DEVICE"));
    const QCommandLineOption demo(
        QStringLiteral("demo"),
        QStringLiteral("Start the simulated instrument (tirno-sim), map COM1 to it and start "
                       "polling."));
    const QCommandLineOption trace(
        QStringLiteral("trace"),
        QStringLiteral("Write every frame sent and received, with the reply test's verdict, and "
                       "every port event to standard error."));
    const QCommandLineOption traceFile(
        QStringLiteral("trace-file"),
        QStringLiteral("Append the frame trace to FILE, one line per event, flushed at once."),
        QStringLiteral("FILE"));
    const QCommandLineOption monitor(
        QStringLiteral("monitor"),
        QStringLiteral("Open the traffic monitor at start: every frame with its time, bytes and "
                       "verdict, and counts per verdict (Ctrl+M on the panel opens it too)."));
    const QCommandLineOption trend(
        QStringLiteral("trend"),
        QStringLiteral("Open the trend at start: the display value and AD_TOTO over the last 1, "
                       "10 or 60 minutes (Ctrl+T on the panel opens it too)."));
    const QCommandLineOption logReadings(
        QStringLiteral("log-readings"),
        QStringLiteral("Append one CSV record per accepted reply to FILE (UTF-8, a header of the "
                       "window's captions when the file is new), flushed at once."),
        QStringLiteral("FILE"));
    const QCommandLineOption report(
        QStringLiteral("report"),
        QStringLiteral("When the panel closes, write the calibration record of the session to "
                       "FILE.pdf (as found and as left, every write with the instrument's answer "
                       "and check, the readings at each gather, the trend) and FILE.json beside "
                       "it (Ctrl+R on the panel writes one at any time)."),
        QStringLiteral("FILE.pdf"));
    const QCommandLineOption echo(
        QStringLiteral("echo"),
        QStringLiteral("Whether the line echoes what the panel sends, as many 2-wire RS-485 "
                       "adapters do: auto (found from the polls, the default), on or off."),
        QStringLiteral("auto|on|off"), QStringLiteral("auto"));
    const QCommandLineOption timeout(
        QStringLiteral("timeout"),
        QStringLiteral("The response time-out: how long the instrument may take from the end of "
                       "a request to the first byte of its answer before the request counts as "
                       "unanswered, from %1 to %2 ms (default %3). The panel and the search wait "
                       "no longer than the instrument is found to take, so a long time-out costs "
                       "nothing on a fast or a silent line.")
            .arg(LineTimes::ShortestResponseTimeoutMs)
            .arg(LineTimes::LongestResponseTimeoutMs)
            .arg(LineTimes::DefaultResponseTimeoutMs),
        QStringLiteral("MS"));
    const QCommandLineOption listPorts(
        QStringLiteral("list-ports"),
        QStringLiteral("List the serial ports found (device, /dev/serial/by-id link, maker, "
                       "serial number, VID:PID) and the COM entries opening them, and exit."));
    const QCommandLineOption assign(
        QStringLiteral("assign"),
        QStringLiteral("Store that COMN opens DEVICE from now on (its /dev/serial/by-id link when "
                       "it has one) in ~/.config/tirno/ports.conf, and exit. Repeatable."),
        QStringLiteral("N=DEVICE"));
    const QCommandLineOption unassign(
        QStringLiteral("unassign"),
        QStringLiteral("Remove the stored assignment of COMN, and exit. Repeatable."),
        QStringLiteral("N"));
    const QCommandLineOption scan(
        QStringLiteral("scan"),
        QStringLiteral(
            "Search PORT (COM1 to COM6, as --com and the stored assignments map them, "
            "or a device path) for instruments and exit: polls addresses 255 and 1 "
            "to 247 at each speed and parity with a read, prints one line 'FOUND PORT "
            "SETTINGS address N' per instrument and the progress on standard error. "
            "Exit status 0 when one was found, 1 when none. --echo, --timeout and --trace "
            "apply; "
            "no display is needed."),
        QStringLiteral("PORT"));
    const QList<QCommandLineOption> all{help,   version, com,       listPorts, assign, unassign,
                                        demo,   trace,   traceFile, monitor,   trend,  logReadings,
                                        report, echo,    timeout,   scan};
    parser.addOptions(all);

    if (const auto problem = usageProblem(arguments, all)) {
        return usageError(*problem);
    }
    if (!parser.parse(arguments)) {
        return usageError(parser.errorText());
    }
    CommandLine options;
    for (const QString& mapping : parser.values(com)) {
        const auto parsed = PortDirectory::parseMapping(mapping);
        if (!parsed) {
            return usageError(
                QStringLiteral("--com expects N=DEVICE with N from 1 to 6, not '%1'").arg(mapping));
        }
        options.comMappings.push_back(*parsed);
    }
    for (const QString& mapping : parser.values(assign)) {
        const auto parsed = PortDirectory::parseMapping(mapping);
        if (!parsed) {
            return usageError(QStringLiteral("--assign expects N=DEVICE with N from 1 to 6, not "
                                             "'%1' (--unassign N removes one)")
                                  .arg(mapping));
        }
        options.assignments.push_back(*parsed);
    }
    for (const QString& entry : parser.values(unassign)) {
        const auto number = entryNumber(entry);
        if (!number) {
            return usageError(
                QStringLiteral("--unassign expects N from 1 to 6, not '%1'").arg(entry));
        }
        options.assignments.emplace_back(*number, QString());
    }
    const auto echoMode = echoModeNamed(parser.value(echo));
    if (!echoMode) {
        return usageError(
            QStringLiteral("--echo expects auto, on or off, not '%1'").arg(parser.value(echo)));
    }
    std::optional<int> responseTimeoutMs = LineTimes::DefaultResponseTimeoutMs;
    if (parser.isSet(timeout)) {
        responseTimeoutMs = responseTimeoutFromText(parser.value(timeout));
        if (!responseTimeoutMs) {
            return usageError(
                QStringLiteral("--timeout expects milliseconds from %1 to %2, not '%3'")
                    .arg(LineTimes::ShortestResponseTimeoutMs)
                    .arg(LineTimes::LongestResponseTimeoutMs)
                    .arg(parser.value(timeout)));
        }
    }
    const QString scanPort = parser.value(scan).trimmed();
    if (parser.isSet(scan) && !scanDevice(scanPort, PortDirectory())) {
        return usageError(QStringLiteral("--scan expects COM1 to COM6 or a device path, not '%1'")
                              .arg(parser.value(scan)));
    }
    if (parser.isSet(help)) {
        print(stdout, helpTextOf(parser));
        return 0;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("tirno %1\n").arg(QStringLiteral(TIRNO_VERSION)));
        return 0;
    }
    options.listPorts = parser.isSet(listPorts);
    options.demo = parser.isSet(demo);
    options.trace = parser.isSet(trace);
    if (parser.isSet(traceFile)) {
        options.traceFile = parser.value(traceFile);
    }
    options.monitor = parser.isSet(monitor);
    options.trend = parser.isSet(trend);
    if (parser.isSet(logReadings)) {
        options.readingsLog = parser.value(logReadings);
    }
    options.report = parser.value(report);
    options.echo = *echoMode;
    options.responseTimeoutMs = *responseTimeoutMs;
    options.scanPort = scanPort;
    return options;
}

} // namespace tirno
