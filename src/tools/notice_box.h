#pragma once

#include <QString>

class QWidget;

namespace tirno {

// Tells the technician `text` in a box with an OK button, captioned with the window title,
// that stops nothing: the panel goes on polling and taking clicks while it is shown, and the
// box goes when it is closed.
void showNotice(QWidget* parent, const QString& text);

} // namespace tirno
