#include "activity_lamp.h"
#include "field_text.h"
#include "panel_window.h"
#include "time_format.h"

#include <QGuiApplication>
#include <QLocale>

namespace tirno {
namespace {

const QColor LampSent(255, 0, 0);
const QColor LampReplied(0, 255, 0);

} // namespace

void PanelWindow::timer1Timer() {
    session_.tick(c_.Text30->text(), c_.Text17->text());
}

void PanelWindow::showOutCount(std::int64_t count) {
    showText(c_.Text35, QString::number(count));
}

void PanelWindow::showInCount(std::int64_t count) {
    showText(c_.Text36, QString::number(count));
}

// Idle is the fill the lamp starts with: the system's window colour.
void PanelWindow::showLamp(Lamp lamp) {
    switch (lamp) {
    case Lamp::Sent:
        c_.Shape4->setFill(LampSent);
        break;
    case Lamp::Replied:
        c_.Shape4->setFill(LampReplied);
        break;
    case Lamp::Idle:
        c_.Shape4->setFill(QGuiApplication::palette().color(QPalette::Window));
        break;
    }
}

// Only the title tells of the lost port: the window itself keeps its look, and the stopped
// lamp and clock show that nothing is live.
void PanelWindow::showPortLost(const QString& device) {
    title_.portLost(device);
}

void PanelWindow::showPortBack() {
    title_.portBack();
    showLinkState();
}

// The time text changes once a second at most: within the second shown, a tick formats
// nothing (at short Delays formatting was a tenth of a poll's work).
void PanelWindow::showTime(const QDateTime& now) {
    const qint64 second = now.toSecsSinceEpoch();
    if (second == timeShownSecond_) {
        return;
    }
    timeShownSecond_ = second;
    if (timeFormat_.isEmpty()) {
        timeFormat_ = timeFormatThatFits(*c_.Text25, QLocale());
    }
    showText(c_.Text25, QLocale().toString(now, timeFormat_));
}

} // namespace tirno
