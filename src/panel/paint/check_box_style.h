#pragma once

#include "picture_cache.h"

#include <QProxyStyle>

namespace tirno {

// The style of the panel's check boxes: the application's style, except that a whole box
// (indicator, caption and focus mark) is drawn once per caption, font, size, state and
// palette into a pixmap that later repaints copy. The flag boxes follow the mode word's bits
// on every poll, and laying out and drawing their Chinese captions is the dearest part of a
// poll's repaint, while each box only ever shows one of two pictures.
//
// As with the fields, only boxes that fill their own background qualify, and only painters
// that copy a pixmap pixel for pixel; anything else is drawn as usual.
class CheckBoxStyle : public QProxyStyle {
    Q_OBJECT
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

private:
    const QPixmap& pictureFor(const QStyleOption& option, const QWidget& widget, qreal ratio) const;

    // Thirteen boxes in two states, and a few more while one has the focus or the pointer.
    mutable PictureCache pictures_{128};
};

} // namespace tirno
