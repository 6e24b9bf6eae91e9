#pragma once

#include "paint/deferred_field_layout.h"

#include <QLineEdit>

namespace tirno {

// Writes a field as the instrument's software does: the whole text replaced, its start in
// view even when it is wider than the field. An unchanged text is not written again, which
// spares the repaint that most replies (repeating the last one) would otherwise cost. The
// new text is laid out when the field is next drawn.
inline void showText(QLineEdit* field, const QString& text) {
    if (field->text() != text) {
        DeferredFieldLayout::holdLayout(*field);
        field->setText(text);
        field->setCursorPosition(0);
    }
}

} // namespace tirno
