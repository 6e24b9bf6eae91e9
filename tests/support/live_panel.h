#pragma once

// The real panel window on a real serial device through the real QSerialPort facility,
// with a recording message sink; for tests across a pseudo-terminal.

#include "link/qt_comm_facility.h"
#include "link/tracing_comm_facility.h"
#include "panel/panel_window.h"
#include "support/recording_message_sink.h"

#include <QTest>
#include <QTextStream>
#include <optional>

namespace tirno::testing {

struct LivePanel {
    // COM1 opens `device`; the Address field is set to `address`.
    explicit LivePanel(const QString& device, const QString& address = QStringLiteral("255"));
    // The same with the frame trace of `tirno --trace` between the panel and the facility,
    // writing to `trace`: its lines tell what went out and each input's verdict.
    LivePanel(const QString& device, QTextStream& trace,
              const QString& address = QStringLiteral("255"));

    // "Begain", then waits up to `timeoutMs` for `count` accepted replies in all.
    void begain() { QTest::mouseClick(c.Command2, Qt::LeftButton); }
    bool waitForInCount(std::int64_t count, int timeoutMs = 5000);
    void type(QLineEdit* field, const QString& text);
    void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // The facility the window talks to: the trace when there is one, else the real one.
    CommFacility& panelFacility() { return tracing ? static_cast<CommFacility&>(*tracing) : comm; }

    QtCommFacility comm;
    std::optional<TracingCommFacility> tracing;
    RecordingMessageSink messages;
    SystemClock clock;
    PanelWindow window;
    const PanelControls& c;
};

} // namespace tirno::testing
