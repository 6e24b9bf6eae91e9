#include "activity_lamp.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

namespace tirno {
namespace {

constexpr QColor BorderColour{64, 64, 64};

} // namespace

// The system's window colour, not the panel's grey: the instrument's own panel shows its
// lamp that way until the first poll.
ActivityLamp::ActivityLamp(QWidget* parent)
    : QWidget(parent), fill_(QGuiApplication::palette().color(QPalette::Window)) {}

void ActivityLamp::setFill(const QColor& fill) {
    if (fill == fill_) {
        return;
    }
    fill_ = fill;
    update();
}

void ActivityLamp::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(BorderColour, 1));
    painter.setBrush(fill_);
    // Half a pixel in, so that the one-pixel border falls on whole pixels inside the widget.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace tirno
