#pragma once

// The panel's colours and fonts. Fonts are given in points, as the instrument's panel was
// drawn at 96 dpi, and become pixel sizes so that the fixed layout fits on any screen.

#include <QColor>
#include <QFont>
#include <optional>

class QWidget;

namespace tirno {

namespace colours {
inline constexpr QColor PanelGrey{192, 192, 192};
inline constexpr QColor White{255, 255, 255};
inline constexpr QColor Red{255, 0, 0};
inline constexpr QColor Green{0, 128, 0};
inline constexpr QColor Blue{0, 0, 255};
inline constexpr QColor DarkBlue{0, 0, 192};
inline constexpr QColor Magenta{255, 0, 255};
inline constexpr QColor Teal{0, 192, 192};
inline constexpr QColor Pink{255, 128, 255};
inline constexpr QColor LightGreen{192, 255, 192};
inline constexpr QColor LightCyan{192, 255, 255};
inline constexpr QColor CounterCyan{128, 255, 255};
inline constexpr QColor LightYellow{255, 255, 192};
inline constexpr QColor FlagYellow{255, 255, 128};
} // namespace colours

enum class Typeface {
    Arial,  // Latin captions and most fields
    Songti, // the value fields, in the Simplified Chinese serif face
};

struct FontLook {
    Typeface typeface = Typeface::Arial;
    double points = 12;
    bool bold = false;
    bool italic = false;
};

// How one control differs from the window's defaults. An absent font keeps the window's
// font; an invalid colour keeps the style's own.
struct ControlLook {
    std::optional<FontLook> font;
    QColor text;
    QColor background;
};

// Pixels at 96 dpi for a size in points, rounded as the panel's original screen did.
int pixelsAt96Dpi(double points);

// The font for `look`, with fallbacks for systems that lack the Windows faces: Arial falls
// back to the metric-compatible Liberation Sans, Songti to SimSun and then to WenQuanYi
// Micro Hei, which every Debian desktop can install.
QFont panelFont(const FontLook& look);

// Gives `widget` the font and colours of `look`. The colours go to the roles the widget
// paints its text and face with, so the same look serves labels, fields and check boxes.
void applyLook(QWidget& widget, const ControlLook& look);

} // namespace tirno
