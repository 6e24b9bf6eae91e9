#pragma once

#include <QBrush>
#include <QPainter>
#include <QWidget>
#include <cmath>

// What the panel's cached drawing (a control painted once into a pixmap, then copied) needs
// for the copy to be the very pixels drawing in place gives.
namespace tirno::pixel_copy {

inline bool isWhole(qreal value) {
    return std::abs(value - std::round(value)) < 1e-9;
}

// The pixmap reproduces in-place drawing only on a painter that maps it pixel for pixel onto
// the device and blends it as an opaque copy.
inline bool copiesPixelForPixel(const QPainter& painter, qreal ratio) {
    const QTransform transform = painter.deviceTransform();
    return transform.type() <= QTransform::TxScale && transform.m11() == ratio &&
           transform.m22() == ratio && isWhole(transform.dx()) && isWhole(transform.dy()) &&
           painter.opacity() == 1.0 &&
           painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

// The solid, opaque background the widget fills itself with before it paints, if any: the
// pixmap starts from it, so what the drawing blends onto is the same in both places.
inline const QBrush* ownBackground(const QWidget* widget) {
    if (widget == nullptr || !widget->autoFillBackground()) {
        return nullptr;
    }
    const QBrush& brush = widget->palette().brush(widget->backgroundRole());
    return brush.style() == Qt::SolidPattern && brush.isOpaque() ? &brush : nullptr;
}

} // namespace tirno::pixel_copy
