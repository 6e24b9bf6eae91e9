/*
 * Draws a line edit's frame and face once into a pixmap and copies that pixmap on later repaints
 * with the same key. drawPrimitive decides whether copying is possible and otherwise hands the
 * call to the base style; panelFor looks the pixmap up in panels_ or draws and stores it.
 */
#include "field_panel_style.h"

#include "pixel_copy.h"

#include <QPainter>
#include <QStyleOption>
#include <QWidget>

namespace tirno {
namespace {

using pixel_copy::copiesPixelForPixel;
using pixel_copy::ownBackground;

// Sizes, states and palettes a panel can show are few; this only guards against a pathology.
constexpr std::size_t MostPanelsKept = 64;

} // namespace

void FieldPanelStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                    QPainter* painter, const QWidget* widget) const {
    const qreal ratio = painter->device()->devicePixelRatioF();
    // These tests are also panelFor's preconditions: it dereferences the background and the cast
    // option unchecked.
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
    const QBrush& background = *ownBackground(&widget);
    const Key key{frame.rect.width(),
                  frame.rect.height(),
                  ratio,
                  static_cast<int>(frame.state),
                  frame.lineWidth,
                  frame.palette.cacheKey(),
                  background.color().rgba(),
                  static_cast<int>(frame.direction)};
    if (const auto found = panels_.find(key); found != panels_.end()) {
        return found->second;
    }
    // Clearing comes before the insertion, so the reference returned below stays valid for the
    // caller's immediate copy. With 64 panels held, a new key drops them all and is then stored
    // alone.
    if (panels_.size() >= MostPanelsKept) {
        panels_.clear();
    }
    // A 100 by 20 frame at ratio 2 gets 200 by 40 device pixels, still addressed in logical units.
    QPixmap panel(frame.rect.size() * ratio);
    panel.setDevicePixelRatio(ratio);
    panel.fill(background.color());
    QStyleOptionFrame atOrigin = frame;
    atOrigin.rect.moveTo(0, 0);
    QPainter painter(&panel);
    QProxyStyle::drawPrimitive(PE_PanelLineEdit, &atOrigin, &painter, &widget);
    painter.end();
    return panels_.emplace(key, std::move(panel)).first->second;
}

} // namespace tirno
