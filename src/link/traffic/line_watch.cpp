#include "line_watch.h"

#include "traffic_tap.h"

#include <QMetaObject>

namespace tirno {

LineWatch::LineWatch(TrafficTap& tap) : tap_(tap) {
    tap_.addObserver(*this);
}

void LineWatch::observe(const TrafficEvent& event) {
    if (event.kind == TrafficKind::Line || !check_.observe(event)) {
        return;
    }
    // The tap is still handing this event round its observers.
    QMetaObject::invokeMethod(
        this, [this, verdict = check_.verdict()] { announce(verdict); }, Qt::QueuedConnection);
}

void LineWatch::announce(const LineVerdict& verdict) {
    if (verdict.state != LineState::Unknown) {
        tap_.observe({TrafficKind::Line, QDateTime(), {}, {}, lineVerdictText(verdict), {}, 0});
    }
    emit verdictChanged(verdict);
}

} // namespace tirno
