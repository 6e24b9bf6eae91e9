/*
 * Paints a whole check box by copying a picture kept in pictures_, which is drawn through the base
 * style when its key is first met. drawControl filters out what the key cannot describe, and
 * pictureFor builds the key and supplies the drawing.
 */
#include "check_box_style.h"

#include "pixel_copy.h"

#include <QPainter>
#include <QStyleOption>
#include <QWidget>

namespace tirno {

using pixel_copy::copiesPixelForPixel;
using pixel_copy::ownBackground;

void CheckBoxStyle::drawControl(ControlElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const {
    const qreal ratio = painter->device()->devicePixelRatioF();
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    // An icon is not part of the key, so such boxes are drawn directly. The picture uses the
    // widget's font, so a painter set to another font must not receive it. The background test
    // comes before widget->font() because it also rejects a null widget.
    if (element != CE_CheckBox || ownBackground(widget) == nullptr || button == nullptr ||
        !button->icon.isNull() || painter->font() != widget->font() ||
        !copiesPixelForPixel(*painter, ratio)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    painter->drawPixmap(option->rect.topLeft(), pictureFor(*option, *widget, ratio));
}

const QPixmap& CheckBoxStyle::pictureFor(const QStyleOption& option, const QWidget& widget,
                                         qreal ratio) const {
    const auto& button = *qstyleoption_cast<const QStyleOptionButton*>(&option);
    PictureKey key;
    key.text = button.text;
    key.font = widget.font();
    key.width = button.rect.width();
    key.height = button.rect.height();
    key.ratio = ratio;
    // The state holds the tick, focus and hover flags, so a ticked and an unticked box get
    // separate pictures.
    key.state = static_cast<int>(button.state);
    key.palette = button.palette.cacheKey();
    key.background = ownBackground(&widget)->color().rgba();
    key.direction = static_cast<int>(button.direction);
    // The lambda runs inside this call and only on a miss, so capturing by reference is sound.
    return pictures_.picture(key, [&](QPainter& painter) {
        QStyleOptionButton atOrigin = button;
        atOrigin.rect.moveTo(0, 0);
        // The state a painter opened on the widget itself starts from.
        painter.setFont(widget.font());
        painter.setPen(QPen(widget.palette().brush(widget.foregroundRole()), 1));
        painter.setBrush(widget.palette().brush(widget.backgroundRole()));
        QProxyStyle::drawControl(CE_CheckBox, &atOrigin, &painter, &widget);
    });
}

} // namespace tirno
