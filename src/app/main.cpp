// tirno: parses the command line, builds the real serial facility and shows the panel.

#include "command_line.h"
#include "demo_instrument.h"
#include "display_guard.h"
#include "link/device_paths.h"
#include "link/frame_trace.h"
#include "link/line_watch.h"
#include "link/port_assignments.h"
#include "link/qt_comm_facility.h"
#include "link/traffic_tap.h"
#include "panel/message_box_sink.h"
#include "panel/panel_window.h"
#include "panel_search_host.h"
#include "port_commands.h"
#include "quit_on_signals.h"
#include "scan_command.h"
#include "screen_fit.h"
#include "tools/readings_log.h"
#include "tools/tool_windows.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <optional>

namespace {

// Parsed before the application exists, so that --help, --version, --list-ports and
// --assign work without a display.
QStringList argumentsOf(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

} // namespace

int main(int argc, char* argv[]) {
    const auto parsed = tirno::parseCommandLine(argumentsOf(argc, argv));
    if (const int* exitCode = std::get_if<int>(&parsed)) {
        return *exitCode;
    }
    const auto& options = std::get<tirno::CommandLine>(parsed);
    const QString assignmentsPath = tirno::portAssignmentsPath();
    if (!options.scanPort.isEmpty()) {
        return tirno::runScan(options, tirno::startupPortDirectory(options, assignmentsPath), argc,
                              argv);
    }
    if (!options.panelWanted()) {
        return tirno::runPortCommands(options, assignmentsPath,
                                      QString::fromLatin1(tirno::StableDeviceDirectory));
    }
    tirno::PortDirectory ports = tirno::startupPortDirectory(options, assignmentsPath);

    // Files that cannot be written are said before anything else starts.
    QFile traceFile(options.traceFile);
    if (!options.traceFile.isEmpty() &&
        !traceFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        std::fprintf(stderr, "tirno: --trace-file: cannot open %s: %s\n",
                     qPrintable(options.traceFile), qPrintable(traceFile.errorString()));
        return 2;
    }
    tirno::ReadingsLog readingsLog;
    if (!options.readingsLog.isEmpty()) {
        QString error;
        if (!readingsLog.open(options.readingsLog, error)) {
            std::fprintf(stderr, "tirno: --log-readings: cannot open %s: %s\n",
                         qPrintable(options.readingsLog), qPrintable(error));
            return 2;
        }
    }

    tirno::DisplayGuard displayGuard;
    QApplication app(argc, argv);
    displayGuard.release();
    const tirno::QuitOnSignals quitOnSignals;
    QApplication::setApplicationName(QStringLiteral("tirno"));
    QApplication::setApplicationVersion(QStringLiteral(TIRNO_VERSION));

    tirno::DemoInstrument demo;
    if (options.demo) {
        QString error;
        const QString device = demo.start(error);
        if (device.isEmpty()) {
            std::fprintf(stderr, "tirno: --demo: %s\n", qPrintable(error));
            return 1;
        }
        ports.map(1, device);
    }

    tirno::QtCommFacility serialPort;
    tirno::TrafficTap tap(serialPort);
    QTextStream traceErr(stderr);
    std::optional<tirno::FrameTrace> stderrTrace;
    if (options.trace) {
        stderrTrace.emplace(traceErr);
        tap.addObserver(*stderrTrace);
    }
    QTextStream traceFileOut(&traceFile);
    std::optional<tirno::FrameTrace> fileTrace;
    if (traceFile.isOpen()) {
        fileTrace.emplace(traceFileOut);
        tap.addObserver(*fileTrace);
    }
    if (!options.readingsLog.isEmpty()) {
        tap.addObserver(readingsLog);
    }
    // The line check watches every frame while the panel runs, so the tap always stands
    // between panel and port, and the monitor and the trend may join it at any time.
    tirno::LineWatch lineWatch(tap);

    tirno::MessageBoxSink messages;
    const tirno::SystemClock clock;
    tirno::PanelWindow window(tap, messages, clock, ports);
    window.session().setEchoMode(options.echo);
    window.session().setTrafficObserver(&tap);
    QObject::connect(&lineWatch, &tirno::LineWatch::verdictChanged, &window,
                     &tirno::PanelWindow::showLineVerdict);
    tirno::PanelSearchHost searchHost(window, tap, options.echo);
    tirno::ToolWindows tools(tap, &lineWatch, &searchHost);
    tools.addShortcutsTo(window);
    messages.setParent(&window);
    const tirno::ScreenFittedWindow shown(window);
    if (options.monitor) {
        tools.openMonitor();
    }
    if (options.trend) {
        tools.openTrend();
    }
    if (options.demo) {
        // The demo starts polling by itself, as if "Begain" had been clicked.
        QTimer::singleShot(0, &window, &tirno::PanelWindow::command2Click);
    }
    return QApplication::exec();
}
