#pragma once

// The panel's controls and group frames as data: what each is, where it stands and how it
// looks. buildPanelControls turns these rows into widgets.

#include "panel_controls.h"
#include "panel_style.h"
#include "protocol/register_map.h"

#include <QColor>
#include <QRect>
#include <span>
#include <variant>

namespace tirno {

// One element of an array of PanelControls, such as the flag box of one mode bit.
template <typename Widget, std::size_t Count> struct InArray {
    std::array<Widget*, Count> PanelControls::*array;
    std::size_t index;
};

// The member of PanelControls that holds a control's widget, which also says what kind of
// widget it is; a caption label has none.
using ControlBinding =
    std::variant<std::monostate, QLineEdit * PanelControls::*, QComboBox * PanelControls::*,
                 QPushButton * PanelControls::*, ActivityLamp * PanelControls::*,
                 InArray<QCheckBox, ModeFlagCount>, InArray<QCheckBox, 5>,
                 InArray<QLineEdit, CorrectionValueCount>>;

struct ControlSpec {
    const char* name;
    ControlBinding binding;
    // UTF-8 caption or initial text, as the instrument maker wrote it (a caption translated in
    // CaptionContext); drop-down boxes take theirs from the list.
    const char* text;
    QRect place;
    const ControlLook& look;
};

// A dashed rectangle around a group; its right side may have a colour of its own.
struct GroupFrameSpec {
    const char* name;
    QRect frame; // the lines run along the outermost pixels of this rectangle
    QColor colour;
    QColor rightSideColour;
};

// The translation context of the controls' captions.
inline constexpr auto CaptionContext = "tirno::PanelControls";

std::span<const ControlSpec> controlTable();
std::span<const GroupFrameSpec> groupFrameTable();

} // namespace tirno
