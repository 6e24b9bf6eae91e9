#pragma once

#include "line_check.h"
#include "traffic_event.h"

#include <QObject>

namespace tirno {

class TrafficTap;

// The line check on the panel's traffic, for as long as the panel runs. Each new verdict
// goes to the tap's observers as one Line note (the trace's LINE line, the monitor's
// header), never once per poll, and to whoever shows it beside them (the window's title).
// Both are told once the event that changed the verdict has reached every observer, so
// that a LINE line follows the frame it was drawn from. Going back to no verdict (the port
// opened, closed or lost) is signalled but makes no note: the port's own event says it.
class LineWatch final : public QObject, public TrafficObserver {
    Q_OBJECT
public:
    // Watches `tap` from now on.
    explicit LineWatch(TrafficTap& tap);

    const LineVerdict& verdict() const { return check_.verdict(); }
    void observe(const TrafficEvent& event) override;

signals:
    void verdictChanged(const tirno::LineVerdict& verdict);

private:
    void announce(const LineVerdict& verdict);

    TrafficTap& tap_;
    LineCheck check_;
};

} // namespace tirno
