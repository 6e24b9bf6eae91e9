#include "command_line.h"

#include <QCommandLineParser>
#include <cstdio>

namespace tirno {
namespace {

constexpr int UsageError = 2;

void print(FILE* stream, const QString& text) {
    std::fputs(qPrintable(text), stream);
    std::fflush(stream);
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
        QStringLiteral("Make Port list entry COMN open DEVICE (N is 1 to 6), e.g. "
                       "--com 1=/dev/ttyUSB0. Repeatable. By default COMN opens /dev/ttyS<N-1>."),
        QStringLiteral("N=DEVICE"));
    const QCommandLineOption demo(
        QStringLiteral("demo"),
        QStringLiteral("Start the simulated instrument (tirno-sim), map COM1 to it and start "
                       "polling."));
    const QCommandLineOption trace(
        QStringLiteral("trace"),
        QStringLiteral("Write every frame sent and received, with the reply test's verdict, and "
                       "every port event to standard error."));
    parser.addOptions({help, version, com, demo, trace});

    if (!parser.parse(arguments)) {
        print(stderr, QStringLiteral("tirno: %1\nTry 'tirno --help'.\n").arg(parser.errorText()));
        return UsageError;
    }
    if (parser.isSet(help)) {
        print(stdout, parser.helpText());
        return 0;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("tirno %1\n").arg(QStringLiteral(TIRNO_VERSION)));
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        print(stderr, QStringLiteral("tirno: unexpected argument '%1'\nTry 'tirno --help'.\n")
                          .arg(parser.positionalArguments().first()));
        return UsageError;
    }
    CommandLine options;
    for (const QString& mapping : parser.values(com)) {
        const auto parsed = PortDirectory::parseMapping(mapping);
        if (!parsed) {
            print(stderr, QStringLiteral("tirno: --com expects N=DEVICE with N from 1 to 6, not "
                                         "'%1'\n")
                              .arg(mapping));
            return UsageError;
        }
        options.ports.map(parsed->first, parsed->second);
    }
    options.demo = parser.isSet(demo);
    options.trace = parser.isSet(trace);
    return options;
}

} // namespace tirno
