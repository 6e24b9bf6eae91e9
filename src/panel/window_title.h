#pragma once

#include "link/traffic/line_verdict.h"

#include <QString>

class QWidget;

namespace tirno {

// The main window's title, the one place where the panel tells of the port and the line
// without changing the window's look: "TIRNO" while it polls and the line answers (or
// nothing is known yet), "TIRNO - DEVICE lost" while the port is lost, "TIRNO - not
// polling" once the port has been open and no poll goes out (the port closed by "Close/OP",
// or open with the poll timer off after "Close/OP" and "Begain": the readings shown then
// stand still while the lamp may stay green), and otherwise the line's verdict in a few
// words, e.g. "TIRNO - line silent". A lost port outranks not polling, which outranks the
// line; losing the port or getting it back leaves no verdict on the line until the next one.
class WindowTitle {
public:
    explicit WindowTitle(QWidget& window) : window_(window) {}

    void portLost(const QString& device);
    void portBack();
    void lineVerdict(const LineVerdict& verdict);
    // Whether the port is open now, and whether polls go out.
    void linkState(bool portOpen, bool polling);

    // The title for these states.
    static QString titleFor(const QString& lostDevice, bool notPolling, const LineVerdict& verdict);

private:
    void show();

    QWidget& window_;
    // The device lost; empty while the port is not lost.
    QString lostDevice_;
    // Before the port first opens nothing shown comes from the instrument, and the window
    // is as it opened.
    bool everOpen_ = false;
    bool notPolling_ = false;
    LineVerdict line_;
};

} // namespace tirno
