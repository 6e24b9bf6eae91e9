#include "activity_lamp.h"
#include "field_text.h"
#include "panel_window.h"

#include <QLocale>

namespace tirno {
namespace {

const QColor LampSent(255, 0, 0);
const QColor LampReplied(0, 255, 0);

} // namespace

void PanelWindow::timer1Timer() {
    session_.tick(c_.Text30->text(), c_.Text17->text());
}

void PanelWindow::msComm1OnComm() {
    session_.receive(anyRangeTicked());
}

void PanelWindow::showOutCount(std::int64_t count) {
    showText(c_.Text35, QString::number(count));
}

void PanelWindow::showInCount(std::int64_t count) {
    showText(c_.Text36, QString::number(count));
}

void PanelWindow::showLamp(Lamp lamp) {
    c_.Shape4->setFill(lamp == Lamp::Sent ? LampSent : LampReplied);
}

// The time text changes once a second at most, and an unchanged text is not written again.
void PanelWindow::showTime(const QDateTime& now) {
    showText(c_.Text25, QLocale::system().toString(now, QLocale::ShortFormat));
}

} // namespace tirno
