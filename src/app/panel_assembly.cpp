#include "panel_assembly.h"

#include "link/traffic/traffic_tap.h"

#include <QCoreApplication>

namespace tirno {

PanelAssembly::PanelAssembly(TrafficTap& tap, MessageSink& messages, const Clock& clock,
                             const PortDirectory& ports, const CommandLine& options)
    : lineWatch_(tap), reports_(tap, QStringLiteral(TIRNO_VERSION)),
      window_(tap, messages, clock, ports, options.presets),
      searchHost_(window_, tap, options.echo, options.responseTimeoutMs),
      tools_(tap, &lineWatch_, &searchHost_) {
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &tap, [&tap] {
        if (tap.portOpen()) {
            tap.setPortOpen(false);
        }
    });
    window_.session().setEchoMode(options.echo);
    window_.session().setResponseTimeoutMs(options.responseTimeoutMs);
    window_.session().setTrafficObserver(&tap);
    window_.session().setCommandObserver(&reports_.commandObserver());
    QObject::connect(&lineWatch_, &LineWatch::verdictChanged, &window_,
                     &PanelWindow::showLineVerdict);
    tools_.addShortcutsTo(window_);
    reports_.attachTo(window_);
}

void PanelAssembly::show() {
    shown_.emplace(window_);
    tools_.placeBeside(shown_->topLevel(), WindowDecorationAllowance, panelRowsKeptInView());
}

} // namespace tirno
