#include "panel_session.h"

#include "link_settings.h"
#include "poll_interval.h"
#include "port_messages.h"
#include "protocol/frame_byte.h"
#include "protocol/input_verdict.h"
#include "protocol/register_map.h"
#include "protocol/requests.h"
#include "write_lists.h"

namespace tirno {
namespace {

constexpr std::size_t PollRequestBytes = 8;

} // namespace

PanelSession::PanelSession(CommFacility& comm, PollTimer& pollTimer, PanelView& view,
                           MessageSink& messages, const Clock& clock)
    : comm_(comm), pollTimer_(pollTimer), view_(view), messages_(messages), clock_(clock),
      portFailure_(messages), writes_(comm, pollTimer, messages, flags_, gate_,
                                      [this](const QString& message) { portFailed(message); }),
      watch_(
          comm, [this] { reopenedByWatch(); },
          [this] { messages_.showMessage(reopenFailedMessage(comm_)); }) {
    deferredPoll_.setSingleShot(true);
    deferredPoll_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deferredPoll_, &QTimer::timeout, [this] { sendDeferredPoll(); });
}

void PanelSession::startUp(const LinkConfiguration& defaults) {
    flags_.CorrectionRefreshPending = true;
    flags_.SettingsRefreshPending = true;
    configure(defaults);
}

// That first poll is not counted and leaves the lamp alone; only the timer's polls are.
void PanelSession::begin(const LinkConfiguration& link, const QString& addressText) {
    if (comm_.portOpen()) {
        messages_.showMessage(PortAlreadyOpenMessage);
        return;
    }
    configure(link);
    if (!open()) {
        return;
    }
    if (const auto address = toFrameByte(addressText.toStdString())) {
        comm_.output(buildPollRequest(*address));
        gate_.occupy(PollRequestBytes, PollReplyLength, comm_.characterTimeMs());
    }
    pollTimer_.isActive() ? pollTimer_.stop() : pollTimer_.start();
}

// Closed while a command is going out, the rest of it is dropped, so that no frame built for
// this port and address goes out after a reopen; the technician is told, and polling is
// switched on as at the end of every command.
void PanelSession::toggleOpen() {
    if (!comm_.portOpen()) {
        open();
        return;
    }
    const bool cutShort = writes_.sending();
    writes_.abandon();
    comm_.setPortOpen(false);
    if (cutShort) {
        pollTimer_.start();
        messages_.showMessage(closedDuringCommandMessage(comm_.device()));
    }
}

// The counters' fields show the new counts when they are next written.
void PanelSession::reset() {
    counters_.OutCount = 0;
    counters_.InCount = 0;
    flags_.SettingsRefreshPending = true;
}

// Take the interval from Delay, poll if the port is open, show the time. A tick does not
// wait for the previous reply, but it never sends while that reply can still be on the
// line: the poll is then held until the reply has come or its line time has passed.
//
// Giving a running timer an interval restarts it from now, so doing that on every tick
// would stretch each period by the tick's own lateness; only a new Delay restarts it.
void PanelSession::tick(const QString& delayText, const QString& addressText) {
    const auto interval = pollIntervalFromDelay(delayText.toStdString());
    if (interval && *interval != pollTimer_.interval()) {
        pollTimer_.setInterval(*interval);
    }
    if (comm_.portOpen()) {
        poll(addressText);
    }
    view_.showTime(clock_.now());
}

// A reply that reached the threshold is judged and shown; whatever the event, every byte
// still waiting is then discarded, so each input starts afresh. An input means the line has
// carried its answer, so a poll held back for it goes out now.
void PanelSession::receive(bool anyRangeTicked) {
    const CommEvent event = comm_.commEvent();
    switch (event) {
    case CommEvent::Receive:
        gate_.release();
        accept(comm_.input(), anyRangeTicked);
        break;
    case CommEvent::PortLost:
        // A command cut short must say so: the instrument may hold part of it.
        portFailed(writes_.sending() ? partialCommandMessage(comm_.device(), comm_.lastErrorText())
                                     : portLostMessage(comm_.device()));
        break;
    default:
        break;
    }
    comm_.setInBufferCount(0);
    if (event == CommEvent::Receive) {
        writes_.lineReleased();
        if (deferredPoll_.isActive()) {
            deferredPoll_.stop();
            sendDeferredPoll();
        }
    }
}

void PanelSession::tuningClear(const QString& addressText) {
    writes_.sendWriteTransaction(commandWrites(TuningClear), RefreshFlag::None, addressText);
}

void PanelSession::tuningReset(const QString& addressText) {
    writes_.sendWriteTransaction(commandWrites(TuningReset), RefreshFlag::None, addressText);
}

void PanelSession::saveSettings(const SettingsTexts& texts, const QString& addressText) {
    const auto writes = settingsSaveWrites(texts.dsHigh, texts.dsLow, texts.baud, texts.address);
    writes_.sendWriteTransaction(writes, RefreshFlag::Settings, addressText);
}

// With no range ticked there is no gather code to send: the command register must never
// receive a code the technician did not choose.
void PanelSession::gather(const RangeTicks& ranges, const QString& addressText) {
    const auto code = gatherCode(ranges);
    if (!code) {
        messages_.showMessage(GatherWithoutRangeMessage);
        return;
    }
    writes_.sendWriteTransaction(commandWrites(*code), RefreshFlag::Correction, addressText);
}

void PanelSession::saveCorrection(const CorrectionTexts& texts, const QString& addressText) {
    writes_.sendWriteTransaction(correctionSaveWrites(texts), RefreshFlag::Settings, addressText);
}

void PanelSession::saveAll(const QString& addressText) {
    writes_.sendWriteTransaction(commandWrites(Store), RefreshFlag::Settings, addressText);
}

// The facility keeps this configuration until the next "Begain".
void PanelSession::configure(const LinkConfiguration& link) {
    comm_.setCommPort(link.device);
    comm_.setSettings(link.settings);
    comm_.setInputMode(InputMode::Binary);
    comm_.setInputLen(InputLenBytes);
    comm_.setInBufferCount(0);
    comm_.setOutBufferCount(0);
    comm_.setRThreshold(ReceiveThresholdBytes);
    comm_.setInBufferSize(InBufferBytes);
    comm_.setOutBufferSize(OutBufferBytes);
    comm_.setEchoMode(echoMode_);
}

// Opens with the configuration held; a failure is told once and changes nothing else.
bool PanelSession::open() {
    comm_.setPortOpen(true);
    if (!comm_.portOpen()) {
        messages_.showMessage(openFailureMessage(comm_));
        // The device the watch looks for is the one just tried, perhaps another.
        if (lost_) {
            watch_.start();
        }
        return false;
    }
    opened();
    return true;
}

void PanelSession::opened() {
    portFailure_.portOpened();
    awaitingReply_ = false;
    watch_.stop();
    if (std::exchange(lost_, false)) {
        view_.showPortBack();
    }
}

void PanelSession::poll(const QString& addressText) {
    if (awaitingReply_ && !deferredPoll_.isActive()) {
        note(TrafficKind::NoReply, QStringLiteral("to the last poll"));
    }
    const int waitMs = gate_.waitMs();
    if (waitMs == 0) {
        sendPoll(addressText);
        return;
    }
    deferredAddress_ = addressText;
    if (!deferredPoll_.isActive()) {
        deferredPoll_.start(waitMs);
        note(TrafficKind::PollDelayed,
             QStringLiteral("poll held %1 ms: one poll and its reply take %2 ms on this line")
                 .arg(waitMs)
                 .arg(LineGate::cycleMs(PollRequestBytes, PollReplyLength,
                                        comm_.characterTimeMs())));
    }
}

// An Address outside 0..255 sends nothing rather than a wrapped address byte; the lamp and
// Out then stay as they are, which is what the technician sees of it.
void PanelSession::sendPoll(const QString& addressText) {
    const auto address = toFrameByte(addressText.toStdString());
    if (!address) {
        return;
    }
    view_.showLamp(Lamp::Sent);
    comm_.output(buildPollRequest(*address));
    gate_.occupy(PollRequestBytes, PollReplyLength, comm_.characterTimeMs());
    awaitingReply_ = true;
    ++counters_.OutCount;
    view_.showOutCount(counters_.OutCount);
}

// A write command stops the poll timer; a poll held back meanwhile is not sent while the
// timer is off or a command is going out, and waits again if the line is busy with a write.
void PanelSession::sendDeferredPoll() {
    if (!comm_.portOpen() || !pollTimer_.isActive() || writes_.sending()) {
        return;
    }
    if (const int waitMs = gate_.waitMs(); waitMs > 0) {
        deferredPoll_.start(waitMs);
        return;
    }
    sendPoll(deferredAddress_);
}

// An input that passes the reply test but is too short to hold the decoded registers is
// dropped like a rejected one: it is counted nowhere and shows nothing.
void PanelSession::accept(const std::vector<std::uint8_t>& input, bool anyRangeTicked) {
    const InputVerdict verdict = judgeInput(input);
    if (!verdict.reading) {
        return;
    }
    const ReadingView& reading = *verdict.reading;
    awaitingReply_ = false;
    ++counters_.InCount;
    view_.showInCount(counters_.InCount);
    view_.showLamp(Lamp::Replied);
    view_.showReading(reading);
    const DueRefreshes due = flags_.takeDue(anyRangeTicked);
    if (due.correction) {
        view_.showCorrectionValues(reading);
    }
    if (due.settings) {
        view_.showSettings(reading);
    }
}

// The port failed while open (reported by the facility, or met by a write). Polling stops,
// so that one click of "Begain" later opens and polls as its toggle says, and nothing on the
// window looks live; the watch reopens the port when the device is back.
void PanelSession::portFailed(const QString& message) {
    if (comm_.portOpen()) {
        comm_.setPortOpen(false);
    }
    portFailure_.report(message);
    if (lost_) {
        return;
    }
    lost_ = true;
    pollingWhenLost_ = pollTimer_.isActive() || writes_.sending();
    writes_.abandon();
    pollTimer_.stop();
    deferredPoll_.stop();
    view_.showLamp(Lamp::Idle);
    view_.showPortLost(comm_.device());
    watch_.start();
}

void PanelSession::reopenedByWatch() {
    opened();
    if (pollingWhenLost_) {
        pollTimer_.start();
    }
}

void PanelSession::note(TrafficKind kind, const QString& text) {
    if (traffic_ != nullptr) {
        traffic_->observe({kind, QDateTime(), {}, {}, text, {}});
    }
}

} // namespace tirno
