#include "paint_counter.h"

#include <QEvent>

namespace tirno::bench {

// Tallies paint events by receiver while counting is on; returning false lets each event still
// reach its widget.
bool PaintCounter::eventFilter(QObject* watched, QEvent* event) {
    if (counting_ && event->type() == QEvent::Paint) {
        const QString name = watched->objectName();
        ++paints_[name.isEmpty() ? QString::fromLatin1(watched->metaObject()->className()) : name];
    }
    return false;
}

} // namespace tirno::bench
