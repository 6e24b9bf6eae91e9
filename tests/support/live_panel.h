#pragma once

// The real panel window on a real serial device through the real QSerialPort facility,
// with a recording message sink; for tests across a pseudo-terminal.

#include "link/qt_comm_facility.h"
#include "panel/panel_window.h"
#include "support/recording_message_sink.h"

#include <QTest>

namespace tirno::testing {

struct LivePanel {
    // COM1 opens `device`; the Address field is set to `address`.
    explicit LivePanel(const QString& device, const QString& address = QStringLiteral("255"));

    void begain() { QTest::mouseClick(c.Command2, Qt::LeftButton); }
    // Waits up to `timeoutMs` until `count` replies were accepted in all.
    bool waitForInCount(std::int64_t count, int timeoutMs = 5000);
    void type(QLineEdit* field, const QString& text);
    void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    QtCommFacility comm;
    RecordingMessageSink messages;
    SystemClock clock;
    PanelWindow window;
    const PanelControls& c;
};

} // namespace tirno::testing
