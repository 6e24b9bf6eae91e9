#include "window_title.h"

#include <QCoreApplication>
#include <QWidget>

namespace tirno {

// Lost or back, the port's line starts afresh.
void WindowTitle::portLost(const QString& device) {
    lostDevice_ = device;
    line_ = {};
    show();
}

void WindowTitle::portBack() {
    lostDevice_.clear();
    line_ = {};
    show();
}

void WindowTitle::lineVerdict(const LineVerdict& verdict) {
    line_ = verdict;
    show();
}

void WindowTitle::linkState(bool portOpen, bool polling) {
    everOpen_ = everOpen_ || portOpen;
    notPolling_ = everOpen_ && !(portOpen && polling);
    show();
}

// Answering is the line as it should be: the title is then the window's own, "TIRNO".
QString WindowTitle::titleFor(const QString& lostDevice, bool notPolling,
                              const LineVerdict& verdict) {
    if (!lostDevice.isEmpty()) {
        return QCoreApplication::translate("tirno::WindowTitle", "TIRNO - %1 lost").arg(lostDevice);
    }
    if (notPolling) {
        return QCoreApplication::translate("tirno::WindowTitle", "TIRNO - not polling");
    }
    if (verdict.state == LineState::Unknown || verdict.state == LineState::Answering) {
        return QStringLiteral("TIRNO");
    }
    return QCoreApplication::translate("tirno::WindowTitle", "TIRNO - line %1")
        .arg(lineVerdictName(verdict));
}

// Only a changed title is written: the title bar is redrawn by the window manager.
void WindowTitle::show() {
    const QString title = titleFor(lostDevice_, notPolling_, line_);
    if (window_.windowTitle() != title) {
        window_.setWindowTitle(title);
    }
}

} // namespace tirno
