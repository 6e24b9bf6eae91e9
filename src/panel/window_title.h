#pragma once

#include "link/traffic/line_verdict.h"

#include <QString>

class QWidget;

namespace tirno {

// The main window's title, the one place where the panel tells of the port and the line
// without changing the window's look: "TIRNO" while the line answers (or nothing is known
// yet), "TIRNO - DEVICE lost" while the port is lost, and otherwise the line's verdict in
// a few words, e.g. "TIRNO - line silent". A lost port outranks the line, and losing the
// port or getting it back leaves no verdict on the line until the next one.
class WindowTitle {
public:
    explicit WindowTitle(QWidget& window) : window_(window) {}

    void portLost(const QString& device);
    void portBack();
    void lineVerdict(const LineVerdict& verdict);

    // The title for these states.
    static QString titleFor(const QString& lostDevice, const LineVerdict& verdict);

private:
    void show();

    QWidget& window_;
    // The device lost; empty while the port is not lost.
    QString lostDevice_;
    LineVerdict line_;
};

} // namespace tirno
