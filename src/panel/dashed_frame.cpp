#include "dashed_frame.h"

#include <QPaintEvent>
#include <QPainter>

namespace tirno {

DashedFrame::DashedFrame(const QColor& colour, const QColor& rightSideColour, QWidget* parent)
    : QWidget(parent), colour_(colour), rightSideColour_(rightSideColour) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The frame lies beneath the group's controls, so every repaint of a control inside it
// repaints the frame too, clipped to that control; lines outside the clip are not dashed at
// all then. Each line still starts at its corner, so its dashes fall where they always do.
void DashedFrame::paintEvent(QPaintEvent* event) {
    const QRect edges = rect();
    const QRegion& dirty = event->region();
    QPainter painter(this);
    QPen pen(colour_, 1, Qt::DashLine);
    painter.setPen(pen);
    const auto drawIfDirty = [&](QPoint from, QPoint to) {
        if (dirty.intersects(QRect(from, to).normalized().adjusted(-1, -1, 1, 1))) {
            painter.drawLine(from, to);
        }
    };
    drawIfDirty(edges.topLeft(), edges.topRight());
    drawIfDirty(edges.topLeft(), edges.bottomLeft());
    drawIfDirty(edges.bottomLeft(), edges.bottomRight());
    pen.setColor(rightSideColour_);
    painter.setPen(pen);
    drawIfDirty(edges.topRight(), edges.bottomRight());
}

} // namespace tirno
