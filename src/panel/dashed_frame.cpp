#include "dashed_frame.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace tirno {

DashedFrame::DashedFrame(const QColor& colour, const QColor& rightSideColour, QWidget* parent)
    : QWidget(parent), colour_(colour), rightSideColour_(rightSideColour) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

namespace {

// Dashes of four pixels and gaps of two, counted from the edge's corner, as a one-pixel
// dashed pen draws them at 96 dpi.
constexpr int DashLength = 4;
constexpr int DashPeriod = 6;

// Each dash is filled as the one-pixel strip along the edge, not stroked as a line on the
// edge: a line is centred on the widget's outermost pixel and spreads half a pixel beyond
// it. At a fractional scale with the widget at a half device pixel (in the scroll area at
// 150 %) that half lies outside the widget and the top and left edges vanished; the strip
// always covers a device pixel inside it.
void fillDashedEdge(QPainter& painter, QPoint corner, QPoint along, int length,
                    const QColor& colour) {
    const QSize across = along.x() != 0 ? QSize(0, 1) : QSize(1, 0);
    for (int start = 0; start < length; start += DashPeriod) {
        const int dash = std::min(DashLength, length - start);
        const QSize size(along.x() * dash + across.width(), along.y() * dash + across.height());
        painter.fillRect(QRect(corner + start * along, size), colour);
    }
}

} // namespace

// The frame lies beneath the group's controls, so every repaint of a control inside it
// repaints the frame too, clipped to that control; edges outside the clip are not drawn at
// all then. Each edge still starts at its corner, so its dashes fall where they always do.
// The right edge comes last and so owns its two corners.
void DashedFrame::paintEvent(QPaintEvent* event) {
    const QRect edges = rect();
    const QRegion& dirty = event->region();
    QPainter painter(this);
    const auto fillIfDirty = [&](QPoint corner, QPoint along, int length, const QColor& colour) {
        const QRect strip(corner, corner + (length - 1) * along);
        if (dirty.intersects(strip)) {
            fillDashedEdge(painter, corner, along, length, colour);
        }
    };
    fillIfDirty(edges.topLeft(), {1, 0}, edges.width(), colour_);
    fillIfDirty(edges.topLeft(), {0, 1}, edges.height(), colour_);
    fillIfDirty(edges.bottomLeft(), {1, 0}, edges.width(), colour_);
    fillIfDirty(edges.topRight(), {0, 1}, edges.height(), rightSideColour_);
}

} // namespace tirno
