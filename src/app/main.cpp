// tirno: parses the command line, builds the real serial facility and shows the panel.

#include "command_line.h"
#include "demo_instrument.h"
#include "display_guard.h"
#include "file_notices.h"
#include "link/line/qt_comm_facility.h"
#include "link/ports/device_paths.h"
#include "link/ports/port_assignments.h"
#include "link/traffic/appended_file.h"
#include "link/traffic/frame_trace.h"
#include "link/traffic/traffic_tap.h"
#include "panel/message_box_sink.h"
#include "panel_assembly.h"
#include "port_commands.h"
#include "quit_on_signals.h"
#include "scan_command.h"
#include "tools/log/readings_log.h"
#include "tools/record/calibration_reports.h"
#include "tools/record/record_report.h"

#include <QApplication>
#include <QScreen>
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

// Why --report PATH is refused before its files are looked at: "-" reads as standard
// output, which cannot hold a PDF with a JSON beside it.
std::optional<QString> standardOutputRefusal(const QString& path) {
    if (path == QLatin1String("-")) {
        return QStringLiteral("'-' is no file name: the report is a PDF with a JSON file beside "
                              "it; name the PDF, e.g. --report ~/calibration.pdf");
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[]) {
    const auto parsed = tirno::parseCommandLine(argumentsOf(argc, argv));
    if (const int* exitCode = std::get_if<int>(&parsed)) {
        return *exitCode;
    }
    const auto& options = std::get<tirno::CommandLine>(parsed);
    const QString assignmentsPath = tirno::portAssignmentsPath();
    // Said on standard error at once, and in the window once it is up: a technician who
    // started the panel from the desktop's menu sees no standard error.
    QStringList assignmentComplaints;
    if (!options.scanPort.isEmpty()) {
        return tirno::runScan(
            options, tirno::startupPortDirectory(options, assignmentsPath, assignmentComplaints),
            argc, argv);
    }
    if (!options.panelWanted()) {
        return tirno::runPortCommands(options, assignmentsPath,
                                      QString::fromLatin1(tirno::StableDeviceDirectory));
    }
    tirno::PortDirectory ports =
        tirno::startupPortDirectory(options, assignmentsPath, assignmentComplaints);

    // Files that cannot be written are said before anything else starts.
    tirno::AppendedFile traceFile(QStringLiteral("the trace file"), QByteArrayLiteral("\n"));
    if (options.traceFile) {
        QString error;
        if (!traceFile.openForAppending(*options.traceFile, error)) {
            std::fprintf(stderr, "tirno: --trace-file: %s\n", qPrintable(error));
            return 2;
        }
    }
    tirno::ReadingsLog readingsLog;
    if (options.readingsLog) {
        QString error;
        if (!readingsLog.open(*options.readingsLog, error)) {
            std::fprintf(stderr, "tirno: --log-readings: %s\n", qPrintable(error));
            return 2;
        }
    }

    const auto reportForeign =
        options.reportReplace ? tirno::ForeignFiles::BothReplaced : tirno::ForeignFiles::Kept;
    if (options.report) {
        if (const auto refusal = standardOutputRefusal(*options.report)) {
            std::fprintf(stderr, "tirno: --report: %s\n", qPrintable(*refusal));
            return 2;
        }
        if (const auto refusal = tirno::reportRefusal(*options.report, reportForeign)) {
            std::fprintf(stderr, "tirno: --report: %s%s\n", qPrintable(refusal->text),
                         refusal->foreign ? " (--report-replace replaces it)" : "");
            return 2;
        }
    }

    tirno::DisplayGuard displayGuard;
    QApplication app(argc, argv);
    displayGuard.release();
    const tirno::QuitOnSignals quitOnSignals;
    QApplication::setApplicationName(QStringLiteral("tirno"));
    QApplication::setApplicationVersion(QStringLiteral(TIRNO_VERSION));
    // Before any window exists, so that every caption is made in the language chosen.
    tirno::PanelLanguage language;
    if (!language.use(options.language)) {
        std::fprintf(stderr, "tirno: --language: this build holds no English translation\n");
        return 1;
    }

    tirno::DemoInstrument demo;
    if (options.demo) {
        QString error;
        // The simulated instrument keeps the line the boxes are preset to, so that it answers.
        const QString line = options.presets.lineSettingsText();
        const QString device =
            demo.start(error, {QStringLiteral("--baud"), line.section(QLatin1Char(','), 0, 0),
                               QStringLiteral("--line"), line});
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
    if (options.readingsLog) {
        tap.addObserver(readingsLog);
    }

    tirno::MessageBoxSink messages;
    const tirno::SystemClock clock;
    tirno::PanelAssembly panel(tap, messages, clock, ports, options);
    tirno::PanelWindow& window = panel.window();
    tirno::ToolWindows& tools = panel.tools();
    tirno::CalibrationReports& reports = panel.reports();
    messages.setParent(&window);
    if (options.monitor || options.trend) {
        // The tools open beside the panel, where they cover least of it; for that the panel
        // stands in the screen's corner, not wherever the window manager would put it.
        window.move(window.screen()->availableGeometry().topLeft());
    }
    panel.show();

    tirno::FileNotices fileNotices(panel.topLevel());
    for (auto* trace : {&stderrTrace, &fileTrace}) {
        if (*trace) {
            fileNotices.addTrace(**trace);
        }
    }
    const auto report = [&fileNotices](const QString& text) { fileNotices.report(text); };
    traceFile.setNotice(report);
    readingsLog.setNotice(report);
    tools.setFileNotice([&fileNotices](const QString& text) { fileNotices.note(text); });
    for (const QString& complaint : assignmentComplaints) {
        fileNotices.show(complaint);
    }
    if (options.report) {
        reports.keepRecordAt(*options.report, reportForeign, report);
    }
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
    const int exitCode = QApplication::exec();
    if (options.report) {
        QString error;
        if (!reports.write(*options.report, reportForeign, error)) {
            std::fprintf(stderr, "tirno: --report: the report was not written: %s\n",
                         qPrintable(error));
            return 1;
        }
    }
    return exitCode;
}
