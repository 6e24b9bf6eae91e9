/*
 * Replaces the drawing of a line edit's panel with a copy from panels_, falling back to the base
 * style whenever the copy might differ from drawing in place. The cache calls back into the base
 * style only for a key it does not hold.
 */
#include "field_panel_style.h"

#include "pixel_copy.h"

#include <QPainter>
#include <QStyleOption>
#include <QWidget>

namespace tirno {

using pixel_copy::copiesPixelForPixel;
using pixel_copy::ownBackground;

void FieldPanelStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                    QPainter* painter, const QWidget* widget) const {
    const qreal ratio = painter->device()->devicePixelRatioF();
    if (element != PE_PanelLineEdit || ownBackground(widget) == nullptr ||
        qstyleoption_cast<const QStyleOptionFrame*>(option) == nullptr ||
        !copiesPixelForPixel(*painter, ratio)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    painter->drawPixmap(option->rect.topLeft(), panelFor(*option, *widget, ratio));
}

const QPixmap& FieldPanelStyle::panelFor(const QStyleOption& option, const QWidget& widget,
                                         qreal ratio) const {
    const auto& frame = *qstyleoption_cast<const QStyleOptionFrame*>(&option);
    // Text and font stay at their defaults because the panel contains neither: two fields of equal
    // size, state, palette and background share one pixmap whatever they say.
    PictureKey key;
    key.width = frame.rect.width();
    key.height = frame.rect.height();
    key.ratio = ratio;
    key.state = static_cast<int>(frame.state);
    key.lineWidth = frame.lineWidth;
    key.palette = frame.palette.cacheKey();
    key.background = ownBackground(&widget)->color().rgba();
    key.direction = static_cast<int>(frame.direction);
    return panels_.picture(key, [&](QPainter& painter) {
        // The key has no position, so the frame is drawn at the origin and drawPrimitive places
        // the copy.
        QStyleOptionFrame atOrigin = frame;
        atOrigin.rect.moveTo(0, 0);
        QProxyStyle::drawPrimitive(PE_PanelLineEdit, &atOrigin, &painter, &widget);
    });
}

} // namespace tirno
