#pragma once

#include "picture_cache.h"

#include <QProxyStyle>

namespace tirno {

// The style of the panel's text fields: the application's style, except that a field's
// frame and face (the antialiased rounded panel, by far the dearest part of a field to
// draw) is drawn once per size, state and palette into a pixmap that later repaints copy.
// The counters and readings repaint on every poll, and their frames never change.
//
// Only fields that fill their own background qualify: the pixmap starts from that same
// background, so copying it gives the very pixels drawing in place gives. Anything else
// (a painter that is scaled, rotated, translucent or off the pixel grid) is drawn as usual.
class FieldPanelStyle : public QProxyStyle {
    Q_OBJECT
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

private:
    const QPixmap& panelFor(const QStyleOption& option, const QWidget& widget, qreal ratio) const;

    // The sizes, states and palettes a field's frame can show are few.
    mutable PictureCache panels_{64};
};

} // namespace tirno
