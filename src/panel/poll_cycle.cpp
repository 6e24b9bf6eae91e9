#include "activity_lamp.h"
#include "field_text.h"
#include "link/poll_interval.h"
#include "link/port_messages.h"
#include "panel_window.h"
#include "protocol/frame_byte.h"
#include "protocol/poll_reply.h"
#include "protocol/requests.h"

#include <QLocale>

namespace tirno {
namespace {

const QColor LampSent(255, 0, 0);
const QColor LampReplied(0, 255, 0);

} // namespace

// A tick: take the interval from Delay, poll if the port is open, show the time. It neither
// waits for nor checks the previous reply; a missing one shows as In falling behind Out.
//
// Giving a running QTimer an interval restarts it from now, so doing that on every tick would
// stretch each period by the tick's own lateness; only a new Delay restarts the timer. The
// time text changes once a second at most, and an unchanged text is not written again.
void PanelWindow::timer1Timer() {
    const auto interval = pollIntervalFromDelay(c_.Text30->text().toStdString());
    if (interval && *interval != Timer1_.interval()) {
        Timer1_.setInterval(*interval);
    }
    if (comm_.portOpen()) {
        sendPoll();
    }
    showText(c_.Text25, QLocale::system().toString(clock_.now(), QLocale::ShortFormat));
}

// An Address outside 0..255 sends nothing rather than a wrapped address byte; the lamp and
// Out then stay as they are, which is what the technician sees of it.
void PanelWindow::sendPoll() {
    const auto address = toFrameByte(c_.Text17->text().toStdString());
    if (!address) {
        return;
    }
    c_.Shape4->setFill(LampSent);
    comm_.output(buildPollRequest(*address));
    ++counters_.OutCount;
    showText(c_.Text35, QString::number(counters_.OutCount));
}

// The port's event: a reply that reached the threshold is tested and shown; whatever the
// event, every byte still waiting is then discarded, so each input starts afresh.
void PanelWindow::msComm1OnComm() {
    switch (comm_.commEvent()) {
    case CommEvent::Receive:
        acceptInput(comm_.input());
        break;
    case CommEvent::PortLost:
        portFailure_.report(portLostMessage(comm_.device()));
        break;
    default:
        break;
    }
    comm_.setInBufferCount(0);
}

// An input that passes the reply test but is too short to hold the decoded registers is
// dropped like a rejected one: it is counted nowhere and shows nothing.
void PanelWindow::acceptInput(const std::vector<std::uint8_t>& input) {
    if (!isValidPollReply(input)) {
        return;
    }
    const auto view = decodeReply(input);
    if (!view) {
        return;
    }
    ++counters_.InCount;
    showText(c_.Text36, QString::number(counters_.InCount));
    c_.Shape4->setFill(LampReplied);
    showReading(*view);
}

} // namespace tirno
