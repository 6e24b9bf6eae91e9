/*
 * Wraps event delivery to call back once after an outermost update request or expose event in
 * which something painted.
 */
#include "drawing_application.h"

#include <QEvent>

namespace tirno::bench {

bool DrawingApplication::notify(QObject* receiver, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Paint) {
        painted_ = true;
    }
    if (!afterDrawing_ || (type != QEvent::UpdateRequest && type != QEvent::Expose)) {
        return QApplication::notify(receiver, event);
    }
    // Only the outermost event clears the flag, so a nested one keeps earlier paints.
    if (drawingDepth_++ == 0) {
        painted_ = false;
    }
    const bool handled = QApplication::notify(receiver, event);
    if (--drawingDepth_ == 0 && painted_) {
        afterDrawing_();
    }
    return handled;
}

} // namespace tirno::bench
