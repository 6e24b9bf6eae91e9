#pragma once

#include "panel_trace.h"
#include "reference_reading.h"
#include "support/live_panel.h"

#include <QString>
#include <QTextStream>
#include <optional>
#include <string>

namespace tirno::robustness {

// The real panel on a real device, traced, and checked after every event of its port:
// In must equal the number of inputs the trace judged accepted, and the readings shown must
// be those of the last accepted input, worked out by hand. A rejected input that got counted
// or shown is caught at the event that let it through, not only at the end of a test.
class WatchedPanel {
public:
    explicit WatchedPanel(const QString& device);

    testing::LivePanel& live() { return panel_; }
    const PanelControls& c() const { return panel_.c; }
    PanelTrace& trace();
    // The trace lines as written, for the lines PanelTrace does not parse.
    const QString& traceText() const { return traceText_; }
    // How many trace lines hold `text`.
    qsizetype traceLinesWith(const QString& text) const { return traceText_.count(text); }

    std::int64_t inCount() const { return panel_.window.counters().InCount; }
    std::int64_t outCount() const { return panel_.window.counters().OutCount; }
    int eventsSeen() const { return eventsSeen_; }
    // The first event after which count or readings disagreed with the trace, if any.
    const std::optional<std::string>& firstDisagreement() const { return firstDisagreement_; }

    // Types `ms` into Delay; the next tick takes it as the poll interval.
    void setDelay(const QString& ms) { panel_.type(panel_.c.Text30, ms); }
    void begain() { panel_.begain(); }
    void click(QAbstractButton* button) { panel_.click(button); }
    bool waitForInCount(std::int64_t count, int timeoutMs) {
        return panel_.waitForInCount(count, timeoutMs);
    }
    bool waitForOutCount(std::int64_t count, int timeoutMs);

private:
    void check();

    QString traceText_;
    QTextStream traceStream_{&traceText_};
    testing::LivePanel panel_;
    PanelTrace trace_{traceText_};
    int eventsSeen_ = 0;
    std::optional<std::string> firstDisagreement_;
};

} // namespace tirno::robustness
