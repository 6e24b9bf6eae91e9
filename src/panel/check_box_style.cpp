/*
 * Paints a check box by copying a stored picture of it. The base style draws each look once into a
 * pixmap, and later paints with the same key copy that. drawControl() decides whether a copy can
 * stand in for direct drawing, and pictureFor() finds or makes the picture.
 */
#include "check_box_style.h"

#include "pixel_copy.h"

#include <QPainter>
#include <QStyleOption>
#include <QWidget>

namespace tirno {
namespace {

using pixel_copy::copiesPixelForPixel;
using pixel_copy::ownBackground;

// Thirteen boxes in two states, and a few more while one has the focus or the pointer; this
// only guards against a pathology.
constexpr std::size_t MostPicturesKept = 128;

} // namespace

void CheckBoxStyle::drawControl(ControlElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const {
    const qreal ratio = painter->device()->devicePixelRatioF();
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    // The key holds no icon and the picture is drawn in the widget's font, so a box with an icon
    // or a painter with another font goes to the base style.
    if (element != CE_CheckBox || ownBackground(widget) == nullptr || button == nullptr ||
        !button->icon.isNull() || painter->font() != widget->font() ||
        !copiesPixelForPixel(*painter, ratio)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    painter->drawPixmap(option->rect.topLeft(), pictureFor(*option, *widget, ratio));
}

// The caller must have checked the option's type and the background, as both are dereferenced
// here. The reference holds only until a later call clears the cache.
const QPixmap& CheckBoxStyle::pictureFor(const QStyleOption& option, const QWidget& widget,
                                         qreal ratio) const {
    const auto& button = *qstyleoption_cast<const QStyleOptionButton*>(&option);
    const QBrush& background = *ownBackground(&widget);
    // Whatever changes the pixels must be in the key. The position is left out, so equal boxes
    // share a picture.
    const Key key{button.text,
                  widget.font(),
                  button.rect.width(),
                  button.rect.height(),
                  ratio,
                  static_cast<int>(button.state),
                  button.palette.cacheKey(),
                  background.color().rgba(),
                  static_cast<int>(button.direction)};
    if (const auto found = pictures_.find(key); found != pictures_.end()) {
        return found->second;
    }
    if (pictures_.size() >= MostPicturesKept) {
        pictures_.clear();
    }
    // In device pixels: a box of 100 by 18 at ratio 1.5 gets 150 by 27.
    QPixmap picture(button.rect.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(background.color());
    QStyleOptionButton atOrigin = button;
    atOrigin.rect.moveTo(0, 0);
    // The state a painter opened on the widget itself starts from.
    QPainter painter(&picture);
    painter.setFont(widget.font());
    painter.setPen(QPen(widget.palette().brush(widget.foregroundRole()), 1));
    painter.setBrush(widget.palette().brush(widget.backgroundRole()));
    QProxyStyle::drawControl(CE_CheckBox, &atOrigin, &painter, &widget);
    // Ended before the move, since a pixmap must not be moved from under an active painter.
    painter.end();
    return pictures_.emplace(key, std::move(picture)).first->second;
}

} // namespace tirno
