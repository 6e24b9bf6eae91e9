/*
 * Runs the panel on a device and, at each event of its port, compares the input counter and three
 * reading fields with what the trace says was accepted. The first mismatch is kept as text for a
 * test to fetch; later events are still counted and traced but no longer compared.
 */
#include "watched_panel.h"

namespace tirno::robustness {

WatchedPanel::WatchedPanel(const QString& device) : panel_(device, traceStream_) {
    // Connected after the window's own handler, so this runs once the panel is done.
    QObject::connect(&panel_.panelFacility(), &CommFacility::onComm, &panel_.window,
                     [this] { check(); });
}

PanelTrace& WatchedPanel::trace() {
    trace_.update();
    return trace_;
}

bool WatchedPanel::waitForOutCount(std::int64_t count, int timeoutMs) {
    return QTest::qWaitFor([&] { return outCount() >= count; }, timeoutMs);
}

void WatchedPanel::check() {
    ++eventsSeen_;
    trace_.update();
    if (firstDisagreement_) {
        return;
    }
    if (inCount() != trace_.acceptedCount()) {
        // At the sixth event, with In at 5 and 4 accepted, this reads "event 6: In is 5 but 4
        // inputs were accepted".
        firstDisagreement_ = "event " + std::to_string(eventsSeen_) + ": In is " +
                             std::to_string(inCount()) + " but " +
                             std::to_string(trace_.acceptedCount()) + " inputs were accepted";
        return;
    }
    const TracedInput* last = trace_.lastAccepted();
    // Before the first accepted input there is no reply to hold the fields against.
    if (last == nullptr) {
        return;
    }
    const ExpectedReading expected = expectedReadingOf(last->bytes);
    const ExpectedReading shown{c().Text1->text().toStdString(), c().Text2->text().toStdString(),
                                c().Text9->text().toStdString()};
    if (shown != expected) {
        firstDisagreement_ = "event " + std::to_string(eventsSeen_) + ": shown " +
                             shown.displayValue + " / " + shown.adTotal + " / " + shown.frequ +
                             ", last accepted reply holds " + expected.displayValue + " / " +
                             expected.adTotal + " / " + expected.frequ;
    }
}

} // namespace tirno::robustness
