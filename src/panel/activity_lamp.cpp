#include "activity_lamp.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <algorithm>

namespace tirno {
namespace {

constexpr QColor BorderColour{64, 64, 64};

} // namespace

// The system's window colour, not the panel's grey: the instrument's own panel shows its
// lamp that way until the first poll.
ActivityLamp::ActivityLamp(QWidget* parent)
    : QWidget(parent), fill_(QGuiApplication::palette().color(QPalette::Window)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ActivityLamp::setFill(const QColor& fill) {
    if (fill == fill_) {
        return;
    }
    fill_ = fill;
    update();
}

void ActivityLamp::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, drawnWith(fill_));
}

// A new palette, size or pixel ratio makes every drawn fill stale.
void ActivityLamp::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        drawn_ = {};
    }
    QWidget::changeEvent(event);
}

void ActivityLamp::resizeEvent(QResizeEvent* event) {
    drawn_ = {};
    QWidget::resizeEvent(event);
}

const QPixmap& ActivityLamp::drawnWith(const QColor& fill) {
    const qreal ratio = devicePixelRatioF();
    const auto found = std::find_if(drawn_.begin(), drawn_.end(), [&](const Drawn& drawn) {
        return drawn.fill == fill && !drawn.pixmap.isNull() &&
               drawn.pixmap.devicePixelRatio() == ratio;
    });
    if (found != drawn_.end()) {
        return found->pixmap;
    }
    Drawn& slot = drawn_[nextSlot_];
    nextSlot_ = (nextSlot_ + 1) % drawn_.size();
    slot.fill = fill;
    slot.pixmap = QPixmap(size() * ratio);
    slot.pixmap.setDevicePixelRatio(ratio);
    draw(slot.pixmap, fill);
    return slot.pixmap;
}

// The panel's background beneath, then the circle, as the panel would show it on its own.
void ActivityLamp::draw(QPaintDevice& device, const QColor& fill) const {
    QPainter painter(&device);
    painter.fillRect(rect(), palette().brush(QPalette::Window));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(BorderColour, 1));
    painter.setBrush(fill);
    // Half a pixel in, so that the one-pixel border falls on whole pixels inside the widget.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace tirno
