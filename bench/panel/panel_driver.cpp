// tirno-bench-panel: the panel as tirno builds it (its window, the traffic tap and what always
// watches it) over the real QSerialPort facility, driven through its controls for one
// measured poll run (see poll_run.h and driver_options.h).

#include "app/command_line.h"
#include "app/panel_assembly.h"
#include "drawing_application.h"
#include "driver_options.h"
#include "link/line/qt_comm_facility.h"
#include "link/traffic/traffic_tap.h"
#include "poll_run.h"

#include <cstdio>

namespace {

// A message box would stop the run; any message means the run cannot measure anything.
class FailingMessageSink final : public tirno::MessageSink {
public:
    // The exit code becomes the result of exec in main, which returns it as the process status
    // after the figures are printed.
    void showMessage(const QString& text) override {
        std::fprintf(stderr, "tirno-bench-panel: the panel says: %s\n", qPrintable(text));
        QCoreApplication::exit(1);
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    auto options = tirno::bench::parseDriverOptions(arguments);
    if (!options) {
        return 2;
    }
    std::optional<tirno::bench::ReplyResponder> responder;
    if (options->device.isEmpty()) {
        std::string error;
        if (!responder.emplace().start(error)) {
            std::fprintf(stderr, "tirno-bench-panel: %s\n", error.c_str());
            return 1;
        }
        options->device = QString::fromStdString(responder->device());
    }

    tirno::bench::DrawingApplication app(argc, argv);
    tirno::QtCommFacility serialPort;
    std::optional<tirno::bench::StampingCommFacility> stamped;
    if (responder) {
        stamped.emplace(serialPort);
    }
    tirno::CommFacility& measured =
        stamped ? static_cast<tirno::CommFacility&>(*stamped) : serialPort;
    tirno::TrafficTap tap(measured);

    FailingMessageSink messages;
    const tirno::SystemClock clock;
    tirno::PortDirectory ports;
    ports.map(1, options->device);
    tirno::PanelAssembly panel(tap, messages, clock, ports, tirno::CommandLine());
    tirno::PanelWindow& window = panel.window();
    if (!options->hidden) {
        panel.show();
    }
    if (options->monitor) {
        panel.tools().openMonitor();
    }

    tirno::bench::PollRun run(window, tap, *options, stamped ? &*stamped : nullptr,
                              responder ? &*responder : nullptr);
    if (responder) {
        app.setAfterDrawing([&run] { run.afterDrawing(); });
    }
    QTimer::singleShot(0, &run, &tirno::bench::PollRun::begin);
    const int status = QApplication::exec();
    run.printFigures();
    return status;
}
