#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace tirno {

// Where a tool window whose frame takes `tool` opens: within `available` (the screen's area
// without task bars), beside the panel whose frame is `panel`. First of all it leaves
// `panelKept` (the panel's title bar, link group and readings) in view wherever the screen
// has a place that does; among those places it takes the one that covers least, counting
// what it covers of the panel twice and what it covers of the tool windows already open
// (`others`) once: a tool hidden by another is brought up with a click or its shortcut,
// while a covered part of the panel costs the technician the fields under it. Among equal
// places the one nearest the panel wins. The result is the frame's top left corner.
QPoint toolWindowPlace(QRect panel, QRect panelKept, QSize tool, QRect available,
                       const QList<QRect>& others);

// The size a tool window that would be `wanted` opens at: no larger than the available area
// leaves once the window manager's `decoration` is counted, and no smaller than `minimum`.
// Where its frame fits neither left nor right of the panel's frame `panel`, nor under the
// panel's kept part `panelKept`, it is made as short as the room under the kept part, if
// that leaves it its `minimum`: on a screen of 1280x1024 the tools then leave the panel's
// readings in view and cover only its lower part.
QSize toolWindowSize(QSize wanted, QSize minimum, QSize decoration, QRect available, QRect panel,
                     QRect panelKept);

} // namespace tirno
