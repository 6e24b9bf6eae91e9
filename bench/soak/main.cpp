// tirno-soak: the panel as tirno builds it (the window, the traffic tap and what always
// watches it) polling tirno-sim over a pseudo-terminal at a 1 ms Delay until it has sent
// 100,000 requests (see README.md). Prints the figures as tables; exits 1 when the resident
// set grew or the panel had to say something.

#include "app/command_line.h"
#include "app/demo_instrument.h"
#include "app/panel_assembly.h"
#include "link/line/qt_comm_facility.h"
#include "link/traffic/traffic_tap.h"
#include "session/message_sink.h"
#include "soak_report.h"
#include "soak_run.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The soak shows no modal box; every message is kept for the report.
class KeptMessages final : public tirno::MessageSink {
public:
    void showMessage(const QString& text) override { messages << text; }
    QStringList messages;
};

struct SoakOptions {
    std::int64_t polls = 100'000;
    QString delayMs = QStringLiteral("1");
};

bool parseOptions(int argc, char** argv, SoakOptions& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--polls") == 0) {
            options.polls = std::strtoll(argv[i + 1], nullptr, 10);
        } else if (std::strcmp(argv[i], "--delay") == 0) {
            options.delayMs = QString::fromLocal8Bit(argv[i + 1]);
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && options.polls > 0;
}

} // namespace

int main(int argc, char** argv) {
    SoakOptions options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: tirno-soak [--polls N] [--delay MS]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);

    tirno::DemoInstrument instrument;
    QString error;
    const QString device = instrument.start(error);
    if (device.isEmpty()) {
        std::fprintf(stderr, "tirno-soak: %s\n", qPrintable(error));
        return 1;
    }
    tirno::PortDirectory ports;
    ports.map(1, device);
    tirno::QtCommFacility comm;
    tirno::TrafficTap tap(comm);
    KeptMessages messages;
    const tirno::SystemClock clock;
    tirno::PanelAssembly panel(tap, messages, clock, ports, tirno::CommandLine());
    tirno::PanelWindow& window = panel.window();
    panel.show();

    constexpr std::int64_t WarmUpShare = 50; // the first 2 % of the polls
    tirno::soak::SoakRun run(window, options.polls,
                             std::max<std::int64_t>(1, options.polls / WarmUpShare));
    run.start(options.delayMs);
    QApplication::exec();

    std::printf("tirno-soak: %lld polls at Delay %s ms on %s\n\n",
                static_cast<long long>(options.polls), qPrintable(options.delayMs),
                qPrintable(device));
    const bool flat = tirno::soak::printReport(stdout, run, messages.messages);
    return flat && messages.messages.isEmpty() ? 0 : 1;
}
