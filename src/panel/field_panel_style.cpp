#include "field_panel_style.h"

#include <QPainter>
#include <QStyleOption>
#include <QWidget>
#include <cmath>

namespace tirno {
namespace {

// Sizes, states and palettes a panel can show are few; this only guards against a pathology.
constexpr std::size_t MostPanelsKept = 64;

bool isWhole(qreal value) {
    return std::abs(value - std::round(value)) < 1e-9;
}

// The pixmap reproduces in-place drawing only on a painter that maps it pixel for pixel onto
// the device and blends it as an opaque copy.
bool copiesPixelForPixel(const QPainter& painter, qreal ratio) {
    const QTransform transform = painter.deviceTransform();
    return transform.type() <= QTransform::TxScale && transform.m11() == ratio &&
           transform.m22() == ratio && isWhole(transform.dx()) && isWhole(transform.dy()) &&
           painter.opacity() == 1.0 &&
           painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

const QBrush* ownBackground(const QWidget* widget) {
    if (widget == nullptr || !widget->autoFillBackground()) {
        return nullptr;
    }
    const QBrush& brush = widget->palette().brush(widget->backgroundRole());
    return brush.style() == Qt::SolidPattern && brush.isOpaque() ? &brush : nullptr;
}

} // namespace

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
    if (panels_.size() >= MostPanelsKept) {
        panels_.clear();
    }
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
