#include "command_line.h"

#include "link/line/response_timeout.h"
#include "link/ports/port_directory.h"
#include "scan_command.h"
#include "tools/search/search_plan.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <cstdio>
#include <optional>

namespace tirno {
namespace {

// Differs from the 0 and 1 that --scan exits with, so a script can tell a mistyped command from a
// search that found nothing.
constexpr int UsageError = 2;

// The text goes through fputs, not as a printf format, so a percent sign in a typed argument is
// printed as it is.
void print(FILE* stream, const QString& text) {
    std::fputs(qPrintable(text), stream);
    std::fflush(stream);
}

// Returns the exit code so that a caller can report and leave in one statement.
int usageError(const QString& complaint) {
    print(stderr, QStringLiteral("tirno: %1\nTry 'tirno --help'.\n").arg(complaint));
    return UsageError;
}

// Names are compared without dashes. The pointer leads into `options` and is good only while that
// list lives; null means no such option.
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
        // What follows a bare "--" is positional, and tirno takes no positional arguments, so the
        // next argument is the one to complain about. A "--" at the very end is harmless and
        // passes.
        if (argument == QLatin1String("--")) {
            if (i + 1 < arguments.size()) {
                return QStringLiteral("unexpected argument '%1'").arg(arguments.at(i + 1));
            }
            continue;
        }
        if (argument.startsWith(QLatin1String("--"))) {
            // Only the first '=' separates name from value: "--com=1=/dev/ttyUSB0" gives the name
            // "com" and leaves the second '=' to the mapping.
            const qsizetype equals = argument.indexOf(QLatin1Char('='));
            const QString typed = equals < 0 ? argument : argument.left(equals);
            const QString name = typed.mid(2);
            // One-letter names are refused here, since optionNamed() would otherwise find "h" and
            // let "--h" through as a long option.
            const QCommandLineOption* option =
                name.size() < 2 ? nullptr : optionNamed(options, name);
            if (option == nullptr) {
                return QStringLiteral("unknown option '%1'").arg(typed);
            }
            const bool takesValue = !option->valueName().isEmpty();
            // The increment steps over the value, and runs only when the option takes one and none
            // was attached with '='. Whatever comes next counts as the value, even with dashes: in
            // "--trace-file --demo", "--demo" is the file name.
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
            // Exactly one letter may follow the dash, so "-hv" is refused although Qt's parser
            // would by default read it as two options. A lone "-" does not get here and is
            // reported as an unexpected argument.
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
    // If Qt words its usage line differently, nothing matches and the help text stays as Qt made
    // it.
    text.replace(QStringLiteral("Usage: <executable_name>"), QStringLiteral("Usage: tirno"));
    return text;
}

std::optional<int> entryNumber(const QString& text) {
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    // The upper bound follows PortDirectory, but the messages and help texts spell out "1 to 6"
    // and must be changed along with it.
    if (!isNumber || number < 1 || number > PortDirectory::EntryCount) {
        return std::nullopt;
    }
    return number;
}

// The match is exact and case-sensitive: "on" is accepted, "On" is not.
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

// A line setting preset is checked as the port would take it: the one field, with the
// start-up values in the others.
bool lineFieldUsable(const QString& text, int field) {
    QStringList fields{QStringLiteral("9600"), QStringLiteral("N"), QStringLiteral("8"),
                       QStringLiteral("1")};
    fields[field] = text;
    return !text.trimmed().isEmpty() && text == text.trimmed() &&
           parseLineSettings(fields.join(QLatin1Char(','))).has_value();
}

// A whole number from `lowest` to `highest`, digits only.
bool wholeNumberIn(const QString& text, int lowest, int highest) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    if (!digits.match(text).hasMatch()) {
        return false;
    }
    const int number = text.toInt();
    return number >= lowest && number <= highest;
}

struct BoxPreset {
    QCommandLineOption option;
    std::optional<QString> BoxPresets::*box;
    // Whether a value may go into the box; what the complaint says it expects.
    bool (*usable)(const QString&);
    const char* expected;
    // Whether --scan has a use for it.
    bool forScan;
};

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
                       "it, both whole or neither; FILE.json is kept up to date after every "
                       "command meanwhile (Ctrl+R on the panel writes a report at any time). "
                       "Files there that are not tirno's reports are left alone, and the panel "
                       "does not start."),
        QStringLiteral("FILE.pdf"));
    const QCommandLineOption reportReplace(
        QStringLiteral("report-replace"),
        QStringLiteral("Let --report replace FILE.pdf and FILE.json also when they are not "
                       "tirno's reports."));
    const QCommandLineOption echo(
        QStringLiteral("echo"),
        QStringLiteral("Whether the line echoes what the panel sends, as many 2-wire RS-485 "
                       "adapters do: auto (found from the polls, the default), on or off."),
        QStringLiteral("auto|on|off"), QStringLiteral("auto"));
    const QCommandLineOption language(
        QStringLiteral("language"),
        QStringLiteral("The language of the panel's captions, tooltips and messages, of the tool "
                       "windows and of the report: zh (the default) shows the instrument maker's "
                       "texts as they are, partly in Chinese; en shows them all in English. The "
                       "desktop's locale is not read. The trace, the readings log, the record's "
                       "JSON and the FOUND lines are the same in both."),
        QStringLiteral("zh|en"), QStringLiteral("zh"));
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
        QStringLiteral("Search PORT (COM1 to COM6, as --com and the stored assignments map them, "
                       "or a device path) for instruments and exit: polls addresses 255 and 1 "
                       "to 247 at each speed and parity with a read, prints one line 'FOUND PORT "
                       "SETTINGS address N' per instrument and the progress on standard error. "
                       "It starts from the line of --baud, --parity, --data-bits and "
                       "--stop-bits (9600,N,8,1 without them). Exit status 0 when one was "
                       "found, 1 when none (or the port could not be used), 2 for a usage "
                       "error, 128 + the signal when stopped by one (130 for Ctrl+C, 143 for "
                       "SIGTERM). --echo, --timeout and --trace apply; no display is needed."),
        QStringLiteral("PORT"));
    const QCommandLineOption scanSpeeds(
        QStringLiteral("scan-speeds"),
        QStringLiteral("With --scan: try only these speeds, in this order (e.g. 9600,19200), "
                       "each with parity N, E and O; the start setting first when its speed is "
                       "among them."),
        QStringLiteral("LIST"));
    const QCommandLineOption scanAddresses(
        QStringLiteral("scan-addresses"),
        QStringLiteral("With --scan: poll only these addresses at each setting (e.g. 1-20, or "
                       "1-5,9,255), instrument addresses 1 to 247 and 255; 255 first and only "
                       "when it is among them."),
        QStringLiteral("LIST"));
    // The link group's boxes as the technician wants them at start, as mbpoll's options set
    // its line; each value is one the box would take.
    const BoxPreset presets[] = {
        {QCommandLineOption(QStringLiteral("baud"),
                            QStringLiteral("Preset the Baud box (9600 at start), e.g. 19200."),
                            QStringLiteral("SPEED")),
         &BoxPresets::baud, [](const QString& v) { return lineFieldUsable(v, 0); },
         "a speed in bits per second such as 19200", true},
        {QCommandLineOption(QStringLiteral("parity"),
                            QStringLiteral("Preset the Parity box (N at start): N, E or O."),
                            QStringLiteral("N|E|O")),
         &BoxPresets::parity,
         [](const QString& v) {
             return QStringList{"N", "E", "O"}.contains(v.toUpper()) && lineFieldUsable(v, 1);
         },
         "N, E or O", true},
        {QCommandLineOption(QStringLiteral("data-bits"),
                            QStringLiteral("Preset the Data bits box (8 at start): 7 or 8."),
                            QStringLiteral("7|8")),
         &BoxPresets::dataBits,
         [](const QString& v) { return v == QLatin1String("7") || v == QLatin1String("8"); },
         "7 or 8", true},
        {QCommandLineOption(QStringLiteral("stop-bits"),
                            QStringLiteral("Preset the Stop bits box (1 at start): 1 or 2."),
                            QStringLiteral("1|2")),
         &BoxPresets::stopBits,
         [](const QString& v) { return v == QLatin1String("1") || v == QLatin1String("2"); },
         "1 or 2", true},
        {QCommandLineOption(QStringLiteral("address"),
                            QStringLiteral("Preset the Address field (255 at start): 0 to 255."),
                            QStringLiteral("N")),
         &BoxPresets::address, [](const QString& v) { return wholeNumberIn(v, 0, 255); },
         "an address from 0 to 255", false},
        {QCommandLineOption(
             QStringLiteral("delay"),
             QStringLiteral("Preset the Delay field (1000 at start): the poll interval, 1 to "
                            "65535 ms."),
             QStringLiteral("MS")),
         &BoxPresets::delay, [](const QString& v) { return wholeNumberIn(v, 1, 65535); },
         "a poll interval from 1 to 65535 ms", false},
    };
    QList<QCommandLineOption> all{help, version};
    for (const BoxPreset& preset : presets) {
        all << preset.option;
    }
    all << QList<QCommandLineOption>{com,    listPorts,     assign,       unassign, demo,
                                     trace,  traceFile,     monitor,      trend,    logReadings,
                                     report, reportReplace, echo,         timeout,  language,
                                     scan,   scanSpeeds,    scanAddresses};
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
    const auto chosenLanguage = languageNamed(parser.value(language));
    if (!chosenLanguage) {
        return usageError(
            QStringLiteral("--language expects zh or en, not '%1'").arg(parser.value(language)));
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
    for (const BoxPreset& preset : presets) {
        if (!parser.isSet(preset.option)) {
            continue;
        }
        const QString name = preset.option.names().constFirst();
        const QString value = parser.value(preset.option);
        if (!preset.usable(value)) {
            return usageError(QStringLiteral("--%1 expects %2, not '%3'")
                                  .arg(name, QLatin1String(preset.expected), value));
        }
        if (parser.isSet(scan) && !preset.forScan) {
            return usageError(QStringLiteral("--%1 has no use with --scan%2")
                                  .arg(name, name == QLatin1String("address")
                                                 ? QStringLiteral(" (--scan-addresses chooses "
                                                                  "the addresses)")
                                                 : QString()));
        }
        // Parity is shown as the list writes it.
        options.presets.*preset.box = name == QLatin1String("parity") ? value.toUpper() : value;
    }
    for (const QCommandLineOption* limit : {&scanSpeeds, &scanAddresses}) {
        if (parser.isSet(*limit) && !parser.isSet(scan)) {
            return usageError(
                QStringLiteral("--%1 needs --scan PORT").arg(limit->names().constFirst()));
        }
    }
    if (parser.isSet(scanSpeeds)) {
        options.scanSpeeds = parseSearchSpeeds(parser.value(scanSpeeds));
        if (!options.scanSpeeds) {
            return usageError(QStringLiteral("--scan-speeds expects speeds such as 9600,19200, "
                                             "not '%1'")
                                  .arg(parser.value(scanSpeeds)));
        }
    }
    if (parser.isSet(scanAddresses)) {
        options.scanAddresses = parseSearchAddresses(parser.value(scanAddresses));
        if (!options.scanAddresses) {
            return usageError(QStringLiteral("--scan-addresses expects addresses 1 to 247 or "
                                             "255 and ranges such as 1-20, not '%1'")
                                  .arg(parser.value(scanAddresses)));
        }
    }
    if (parser.isSet(reportReplace) && !parser.isSet(report)) {
        return usageError(QStringLiteral("--report-replace needs --report FILE.pdf"));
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
    if (parser.isSet(report)) {
        options.report = parser.value(report);
    }
    options.reportReplace = parser.isSet(reportReplace);
    options.echo = *echoMode;
    options.responseTimeoutMs = *responseTimeoutMs;
    options.language = *chosenLanguage;
    options.scanPort = scanPort;
    return options;
}

} // namespace tirno
