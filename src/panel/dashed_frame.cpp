#include "dashed_frame.h"

#include <QPainter>

namespace tirno {

DashedFrame::DashedFrame(const QColor& colour, const QColor& rightSideColour, QWidget* parent)
    : QWidget(parent), colour_(colour), rightSideColour_(rightSideColour) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DashedFrame::paintEvent(QPaintEvent*) {
    const QRect edges = rect();
    QPainter painter(this);
    QPen pen(colour_, 1, Qt::DashLine);
    painter.setPen(pen);
    painter.drawLine(edges.topLeft(), edges.topRight());
    painter.drawLine(edges.topLeft(), edges.bottomLeft());
    painter.drawLine(edges.bottomLeft(), edges.bottomRight());
    pen.setColor(rightSideColour_);
    painter.setPen(pen);
    painter.drawLine(edges.topRight(), edges.bottomRight());
}

} // namespace tirno
