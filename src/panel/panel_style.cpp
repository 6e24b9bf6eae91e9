/*
 * Turns a control's look into Qt font and palette settings. applyLook is the entry point: it has
 * panelFont build the font, which takes its family list from familiesFor and its size from
 * pixelsAt96Dpi, then lays the valid colours over the widget's palette. What a look leaves unset
 * is not written to the widget.
 */
#include "panel_style.h"

#include <QPalette>
#include <QStringList>
#include <QWidget>
#include <cmath>

namespace tirno {
namespace {

QStringList familiesFor(Typeface typeface) {
    switch (typeface) {
    case Typeface::Arial:
        return {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")};
    case Typeface::Songti:
        return {QStringLiteral("宋体"), QStringLiteral("SimSun"),
                QStringLiteral("WenQuanYi Micro Hei")};
    }
    return {};
}

} // namespace

int pixelsAt96Dpi(double points) {
    // 12 points become 16 pixels; 10 points give 13.33 and round to 13.
    return static_cast<int>(std::lround(points * 96.0 / 72.0));
}

QFont panelFont(const FontLook& look) {
    QFont font;
    font.setFamilies(familiesFor(look.typeface));
    font.setPixelSize(pixelsAt96Dpi(look.points));
    font.setBold(look.bold);
    font.setItalic(look.italic);
    return font;
}

void applyLook(QWidget& widget, const ControlLook& look) {
    if (look.font) {
        widget.setFont(panelFont(*look.font));
    }
    if (!look.text.isValid() && !look.background.isValid()) {
        return;
    }
    // Starting from the widget's present palette keeps the roles that are not replaced below.
    QPalette palette = widget.palette();
    if (look.text.isValid()) {
        palette.setColor(widget.foregroundRole(), look.text);
    }
    if (look.background.isValid()) {
        palette.setColor(widget.backgroundRole(), look.background);
        // Check boxes paint no face of their own; fields paint it inside their frame only,
        // and the panel's fields are coloured edge to edge.
        widget.setAutoFillBackground(true);
    }
    widget.setPalette(palette);
}

} // namespace tirno
