#pragma once

// The real panel window with the fake facility, the program's own message boxes (each text
// recorded) and a fixed clock.

#include "fixtures/libmodbus_replies.h"
#include "panel/activity_lamp.h"
#include "panel/panel_window.h"
#include "support/fake_comm_facility.h"
#include "support/fixed_clock.h"
#include "support/shown_message_boxes.h"

#include <QTest>

namespace tirno::testing {

const QColor LampRed(255, 0, 0);
const QColor LampGreen(0, 255, 0);

// Requests from the instrument documentation.
inline const QString PollAt255 = QStringLiteral("FF 03 00 14 00 32 91 C5");
inline const QString PollAt1 = QStringLiteral("01 03 00 14 00 32 84 1B");

struct PanelFixture {
    FakeCommFacility comm;
    ShownMessageBoxes messages;
    FixedClock clock;
    PortDirectory ports;
    PanelWindow window{comm, messages, clock, ports};
    const PanelControls& c = window.controls();

    PanelFixture() { messages.setParent(&window); }
    ~PanelFixture() { ShownMessageBoxes::closeAll(); }

    void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // "Begain" at the defaults, then forget what it logged.
    void openPort() {
        click(c.Command2);
        comm.log.clear();
    }

    void type(QLineEdit* field, const QString& text) {
        field->clear();
        QTest::keyClicks(field, text);
    }

    void deliver(const char* hex) { comm.deliver(bytesOfHex(QString::fromLatin1(hex))); }
};

} // namespace tirno::testing
