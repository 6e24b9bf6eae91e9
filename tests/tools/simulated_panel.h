#pragma once

// The real panel window on the real QSerialPort facility, polling tirno-sim on its
// pseudo-terminal at the panel's default Address 255, with the traffic tap between them that
// tirno always puts there (its frame trace kept in a string, for a failure's message).

#include "app/demo_instrument.h"
#include "support/live_panel.h"

#include <QTextStream>
#include <optional>

namespace tirno::testing {

struct SimulatedPanel {
    // Starts the simulator with `simulatorOptions` and a fixed seed; the panel polls it every
    // `delay` ms once "Begain" is clicked. False, with a warning, when it cannot start.
    bool raise(const QStringList& simulatorOptions, const QString& delay) {
        QString error;
        const QString device = instrument.start(
            error, simulatorOptions + QStringList{QStringLiteral("--seed"), QStringLiteral("7")},
            QStringLiteral(TIRNO_SIM_PROGRAM));
        if (device.isEmpty()) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        panel.emplace(device, trace);
        panel->type(panel->c.Text30, delay);
        return true;
    }
    TrafficTap& tap() { return *panel->tap; }

    DemoInstrument instrument;
    QString traceText;
    QTextStream trace{&traceText};
    std::optional<LivePanel> panel;
};

} // namespace tirno::testing
