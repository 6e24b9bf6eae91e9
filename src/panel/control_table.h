#pragma once

// The panel's controls and group frames as data: what each is, where it stands and how it
// looks. buildPanelControls turns these rows into widgets.

#include "panel_style.h"

#include <QColor>
#include <QRect>
#include <span>

namespace tirno {

enum class ControlKind { Label, TextField, DropDown, Button, CheckBox, Lamp };

struct ControlSpec {
    const char* name;
    ControlKind kind;
    const char* text; // UTF-8 caption or initial text; drop-down boxes take theirs from the list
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

std::span<const ControlSpec> controlTable();
std::span<const GroupFrameSpec> groupFrameTable();

} // namespace tirno
