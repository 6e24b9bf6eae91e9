/*
 * Builds the panel on a given device and drives it as a user would, by clicks and keystrokes. The
 * constructors map COM1 to the device and fill in the address; opening the port is left to the
 * test. The waits then follow the window's count of accepted replies.
 */
#include "live_panel.h"

namespace tirno::testing {
namespace {

PortDirectory com1Opening(const QString& device) {
    PortDirectory ports;
    ports.map(1, device);
    return ports;
}

} // namespace

LivePanel::LivePanel(const QString& device, const QString& address)
    : window(comm, messages, clock, com1Opening(device)), c(window.controls()) {
    messages.setParent(&window);
    c.Text17->setText(address);
}

LivePanel::~LivePanel() {
    ShownMessageBoxes::closeAll();
}

// The tap wraps the facility and must exist before the window, which talks to the tap instead.
LivePanel::LivePanel(const QString& device, QTextStream& trace, const QString& address)
    : tap(std::in_place, comm), frameTrace(std::in_place, trace),
      window(*tap, messages, clock, com1Opening(device)), c(window.controls()) {
    tap->addObserver(*frameTrace);
    window.session().setTrafficObserver(&*tap);
    messages.setParent(&window);
    c.Text17->setText(address);
}

// qWaitFor keeps the event loop running, so replies are handled during the wait.
bool LivePanel::waitForInCount(std::int64_t count, int timeoutMs) {
    return QTest::qWaitFor([&] { return window.counters().InCount >= count; }, timeoutMs);
}

// Counts from the moment of the call: with 7 accepted, one more means waiting for 8.
bool LivePanel::waitForMoreReplies(std::int64_t more, int timeoutMs) {
    return waitForInCount(window.counters().InCount + more, timeoutMs);
}

bool LivePanel::clickAfterNextReply(QAbstractButton* button, int timeoutMs) {
    if (!waitForMoreReplies(1, timeoutMs)) {
        return false;
    }
    click(button);
    return true;
}

QStringList LivePanel::texts(const QStringList& fields) const {
    QStringList shown;
    for (const QString& field : fields) {
        shown << control<QLineEdit>(qPrintable(field))->text();
    }
    return shown;
}

// Clears first, since key clicks add to the text already there.
void LivePanel::type(QLineEdit* field, const QString& text) {
    field->clear();
    QTest::keyClicks(field, text);
}

} // namespace tirno::testing
