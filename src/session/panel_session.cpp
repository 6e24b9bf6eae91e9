#include "panel_session.h"

#include "link_settings.h"
#include "poll_interval.h"
#include "port_messages.h"
#include "protocol/frame_byte.h"
#include "protocol/input_verdict.h"
#include "protocol/register_map.h"
#include "protocol/requests.h"
#include "refused_write_message.h"
#include "write_lists.h"

namespace tirno {
namespace {

// A function-3 request and a function-6 request with its 8-byte answer.
constexpr std::size_t RequestBytes = 8;
constexpr std::size_t WriteAnswerBytes = 8;

} // namespace

PanelSession::PanelSession(CommFacility& comm, PollTimer& pollTimer, PanelView& view,
                           MessageSink& messages, const Clock& clock, TimerSource& timers)
    : comm_(comm), pollTimer_(pollTimer), view_(view), messages_(messages), clock_(clock),
      portFailure_(messages), gate_(timers), writes_(comm, messages, flags_),
      watch_(
          comm, timers, [this] { reopenedByWatch(); },
          [this] { messages_.showMessage(reopenFailedMessage(comm_)); }),
      timers_(timers), lineTimer_(timers.makeTimer([this] { lineMayBeFree(); })) {
    onComm_ = QObject::connect(&comm_, &CommFacility::onComm, [this] { receive(); });
    frameEnded_ = QObject::connect(&comm_, &CommFacility::frameEnded,
                                   [this](const ReceivedFrame& frame) { frameEnded(frame); });
    // A write's answer may still be found among the bytes emptied before the next write.
    discarded_ = QObject::connect(&comm_, &CommFacility::discarded,
                                  [this](const ReceivedFrame& frame) { writes_.answered(frame); });
}

PanelSession::~PanelSession() {
    QObject::disconnect(onComm_);
    QObject::disconnect(frameEnded_);
    QObject::disconnect(discarded_);
}

void PanelSession::startUp(const LinkConfiguration& defaults) {
    flags_.CorrectionRefreshPending = true;
    flags_.SettingsRefreshPending = true;
    configure(defaults);
}

// That first poll is not counted and leaves the lamp alone; only the timer's polls are.
void PanelSession::begin(const LinkConfiguration& link, const QString& addressText) {
    if (comm_.portOpen()) {
        messages_.showMessage(portAlreadyOpenMessage());
        return;
    }
    configure(link);
    if (!open()) {
        return;
    }
    if (const auto address = toFrameByte(addressText.toStdString())) {
        const RequestFrame poll = buildPollRequest(*address);
        if (comm_.output(poll)) {
            request(poll, PollReplyLength);
            lastRequestWasPoll_ = true;
        }
    }
    pollTimer_.isActive() ? pollTimer_.stop() : pollTimer_.start();
}

// Closed while a command is going out, the rest of it is dropped, so that no frame built for
// this port and address goes out after a reopen; a poll held for the line is dropped for
// the same reason. The technician is told, and polling is switched on as at the end of
// every command.
void PanelSession::toggleOpen() {
    if (!comm_.portOpen()) {
        open();
        return;
    }
    const bool cutShort = writes_.sending();
    writes_.abandon();
    heldPoll_.reset();
    lineTimer_->stop();
    comm_.setPortOpen(false);
    if (cutShort) {
        pollTimer_.start();
    }
    reportEndedCommands();
    if (cutShort) {
        messages_.showMessage(closedDuringCommandMessage(comm_.device()));
    }
}

// The counters' fields show the new counts when they are next written.
void PanelSession::reset() {
    counters_.OutCount = 0;
    counters_.InCount = 0;
    flags_.SettingsRefreshPending = true;
}

// Take the interval from Delay, poll if the port is open, show the time.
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

// A reply that reached the threshold, its frame ended, is judged and shown; whatever the
// event, every byte still waiting is then discarded, so each input starts afresh.
void PanelSession::receive() {
    switch (comm_.commEvent()) {
    case CommEvent::Receive:
        accept(comm_.input());
        comm_.setInBufferCount(0);
        break;
    case CommEvent::PortLost:
        comm_.setInBufferCount(0);
        // A command cut short must say so: the instrument may hold part of it.
        portFailed(writes_.sending() ? partialCommandMessage(comm_.device(), comm_.lastErrorText())
                                     : portLostMessage(comm_.device()));
        break;
    default:
        comm_.setInBufferCount(0);
        break;
    }
}

// The frame answering the last request has ended: a poll's line is free at once; a write's
// when its line time is up as well, so that writes keep their pacing and a write's own echo
// on a line not yet known to echo cannot free it early. A frame that followed another
// request, or none (a late answer, noise), answers nothing of this one. A request of our own
// come back is not the answer; the answer follows it.
void PanelSession::frameEnded(const ReceivedFrame& frame) {
    lastFrameEndedMs_ = timers_.nowMs();
    if (answersTheLastRequest(frame)) {
        answerEnded_ = true;
        if (lastRequestWasPoll_) {
            gate_.release();
        }
        writes_.answered(frame);
    }
    // Whatever the frame was, the line may have been waiting only for it to end.
    lineMayBeFree();
}

int PanelSession::answerMayStillComeMs() const {
    if (answerEnded_ || !comm_.heardSinceRequest()) {
        return 0;
    }
    const qint64 quietUntil =
        lastFrameEndedMs_ + ReceiveBuffer::quietExpectingMoreMs(comm_.characterTimeMs());
    return static_cast<int>(std::max<qint64>(0, quietUntil - timers_.nowMs()));
}

// A frame that followed the last request answers it, unless it is that request come back or
// carries the other function the panel uses, plain or as an exception (a write's answer or
// refusal after a poll, a reply or a failed read after a write): a late answer to the
// request before.
bool PanelSession::answersTheLastRequest(const ReceivedFrame& frame) const {
    if (!std::ranges::equal(frame.verdict.request, lastRequest_) ||
        frame.verdict.kind == FrameKind::OwnRequest) {
        return false;
    }
    if (frame.verdict.kind == FrameKind::Tail || frame.bytes.size() < 2 ||
        lastRequest_.size() < 2) {
        return true;
    }
    const std::uint8_t function = frame.bytes[1] & static_cast<std::uint8_t>(~ExceptionFlag);
    const bool ours = function == ReadHoldingRegisters || function == WriteSingleRegister;
    return !ours || function == lastRequest_[1];
}

// The one place that decides what goes on the line next, once it is free: the writes of a
// command first, then a poll held back for the line. An answer still arriving keeps it busy
// until its frame ends; an answer that has not begun by the end of the line's busy time is
// not coming.
void PanelSession::lineMayBeFree() {
    while (comm_.portOpen()) {
        if (const int waitMs = gate_.waitMs(); waitMs > 0) {
            lineTimer_->start(waitMs);
            return;
        }
        if (comm_.frameArriving()) {
            return;
        }
        if (!comm_.heardSinceRequest() && gate_.extendForLatency(ReceiveBuffer::AdapterGapMs)) {
            lineTimer_->start(gate_.waitMs());
            return;
        }
        // Bytes came, but none that answer the request: its answer may still be on its way
        // behind them until the line has been quiet as long as a reply short of its end may be.
        if (const int quietLeft = answerMayStillComeMs(); quietLeft > 0) {
            lineTimer_->start(quietLeft);
            return;
        }
        if (!writes_.sending()) {
            writes_.noAnswer();
        }
        // Telling the technician may let events run (a box with a loop of its own): look at
        // the line again afterwards.
        if (reportEndedCommands()) {
            continue;
        }
        if (writes_.sending()) {
            sendWrite();
            continue;
        }
        // A poll held while the timer was switched off is not due any more.
        if (auto held = std::exchange(heldPoll_, std::nullopt); held && pollTimer_.isActive()) {
            sendPoll(*held);
        }
        return;
    }
}

void PanelSession::tuningClear(const QString& addressText) {
    command(CommandButton::TuningClear, commandWrites(TuningClear), RefreshFlag::None, addressText);
}

void PanelSession::tuningReset(const QString& addressText) {
    command(CommandButton::TuningReset, commandWrites(TuningReset), RefreshFlag::None, addressText);
}

void PanelSession::saveSettings(const SettingsTexts& texts, const QString& addressText) {
    const auto writes = settingsSaveWrites(texts.dsHigh, texts.dsLow, texts.baud, texts.address);
    command(CommandButton::SettingsSave, writes, RefreshFlag::Settings, addressText);
}

// With no range ticked there is no gather code to send: the command register must never
// receive a code the technician did not choose.
void PanelSession::gather(const RangeTicks& ranges, const QString& addressText) {
    const auto code = gatherCode(ranges);
    if (!code) {
        messages_.showMessage(gatherWithoutRangeMessage());
        return;
    }
    command(CommandButton::Gather, commandWrites(*code), RefreshFlag::Correction, addressText);
}

void PanelSession::saveCorrection(const CorrectionTexts& texts, const QString& addressText) {
    command(CommandButton::CorrectionSave, correctionSaveWrites(texts), RefreshFlag::Settings,
            addressText);
}

void PanelSession::saveAll(const QString& addressText) {
    command(CommandButton::SaveAll, commandWrites(Store), RefreshFlag::Settings, addressText);
}

// Polling is off from the click until the command's last write is out. A command clicked
// while another is going out follows it.
void PanelSession::command(CommandButton button, const WriteList& writes, RefreshFlag flag,
                           const QString& addressText) {
    const bool idle = !writes_.sending();
    if (!writes_.queue(button, writes, flag, addressText, clock_.now().toUTC())) {
        return;
    }
    // The command's end starts the poll timer afresh; a poll held from before would go out
    // with an old tick's address.
    pollTimer_.stop();
    heldPoll_.reset();
    if (idle) {
        lineMayBeFree();
    }
}

void PanelSession::sendWrite() {
    switch (writes_.sendNext()) {
    case WriteTransaction::SendOutcome::Sent:
        break;
    case WriteTransaction::SendOutcome::CommandSent:
        // A command queued behind this one keeps polling off until it is out too.
        if (!writes_.sending()) {
            pollTimer_.start();
        }
        break;
    case WriteTransaction::SendOutcome::PortRefused:
        portFailed(partialCommandMessage(comm_.device(), comm_.lastErrorText()));
        return;
    }
    request(writes_.lastSent(), WriteAnswerBytes);
    lastRequestWasPoll_ = false;
}

// The line is busy with a request and its answer; the timer sees to what waits for it and
// to the answer that may never come.
void PanelSession::request(const RequestFrame& frame, std::size_t answerBytes) {
    lastRequest_.assign(frame.begin(), frame.end());
    answerEnded_ = false;
    gate_.occupy(frame.size(), answerBytes, comm_.characterTimeMs());
    if (const int waitMs = gate_.waitMs(); waitMs > 0) {
        lineTimer_->start(waitMs);
    }
}

bool PanelSession::reportEndedCommands() {
    const auto ended = writes_.takeEnded();
    for (const CommandRecord& command : ended) {
        if (commands_ != nullptr) {
            commands_->commandEnded(command);
        }
        if (const auto message = refusedWriteMessage(command)) {
            note(TrafficKind::WriteRefused, QString(*message).replace(QLatin1Char('\n'), ' '));
            messages_.showMessage(*message);
        }
    }
    return !ended.empty();
}

// The facility holds this configuration until the next "Begain".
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

// Opens with the configuration held; a failure is told once and changes nothing else. While
// the port is lost, the watch goes on looking for the device just tried (perhaps another).
bool PanelSession::open() {
    comm_.setPortOpen(true);
    if (!comm_.portOpen()) {
        if (lost_) {
            watch_.start();
        }
        messages_.showMessage(openFailureMessage(comm_));
        return false;
    }
    opened();
    return true;
}

void PanelSession::opened() {
    portFailure_.portOpened();
    lastRequestWasPoll_ = false;
    lastRequest_.clear();
    watch_.stop();
    if (std::exchange(lost_, false)) {
        view_.showPortBack();
    }
}

// A tick does not wait for the previous reply, but it never sends while that reply can
// still be on the line: the poll is then held until the line is free.
void PanelSession::poll(const QString& addressText) {
    // A command going out has the line; its end starts the poll timer afresh.
    if (writes_.sending()) {
        return;
    }
    if (!lineBusy()) {
        // A poll still held (its line timer due at this very tick) is this one's: one tick,
        // one poll.
        heldPoll_.reset();
        sendPoll(addressText);
        return;
    }
    if (!heldPoll_) {
        notePollHeld();
    }
    heldPoll_ = addressText;
    lineMayBeFree();
}

// The last request's answer may still be on the line: its line time is not up, a frame is
// still arriving, or bytes came that answer nothing and the answer may still follow them.
bool PanelSession::lineBusy() const {
    return gate_.waitMs() > 0 || comm_.frameArriving() || answerMayStillComeMs() > 0;
}

void PanelSession::notePollHeld() {
    const int waitMs = gate_.waitMs();
    if (waitMs > 0) {
        const int cycleMs =
            LineGate::cycleMs(RequestBytes, PollReplyLength, comm_.characterTimeMs());
        note(TrafficKind::PollDelayed,
             QStringLiteral("poll held %1 ms: one poll and its reply take %2 ms on this line")
                 .arg(waitMs)
                 .arg(cycleMs));
    } else if (comm_.frameArriving()) {
        note(TrafficKind::PollDelayed,
             QStringLiteral("poll held until the reply still arriving has ended"));
    } else {
        note(TrafficKind::PollDelayed,
             QStringLiteral("poll held %1 ms: bytes came back that answer nothing, and the "
                            "reply may still follow them")
                 .arg(answerMayStillComeMs()));
    }
}

// An Address outside 0..255 sends nothing rather than a wrapped address byte; the lamp and
// Out then stay as they are, which is what the technician sees of it. A poll the port does
// not take is not counted: the port has failed.
bool PanelSession::sendPoll(const QString& addressText) {
    const auto address = toFrameByte(addressText.toStdString());
    if (!address) {
        return false;
    }
    if (lastRequestWasPoll_ && !comm_.heardSinceRequest()) {
        note(TrafficKind::NoReply, QStringLiteral("to the last poll: nothing came back"));
    }
    view_.showLamp(Lamp::Sent);
    const RequestFrame poll = buildPollRequest(*address);
    if (!comm_.output(poll)) {
        portFailed(portLostMessage(comm_.device()));
        return false;
    }
    request(poll, PollReplyLength);
    lastRequestWasPoll_ = true;
    ++counters_.OutCount;
    view_.showOutCount(counters_.OutCount);
    return true;
}

// An input that passes the reply test but is too short to hold the decoded registers is
// dropped like a rejected one: it is counted nowhere and shows nothing.
void PanelSession::accept(const std::vector<std::uint8_t>& input) {
    const InputVerdict verdict = judgeInput(input);
    noteInput(input, verdict);
    if (!verdict.reading) {
        return;
    }
    const ReadingView& reading = *verdict.reading;
    ++counters_.InCount;
    view_.showInCount(counters_.InCount);
    view_.showLamp(Lamp::Replied);
    view_.showReading(reading);
    const DueRefreshes due = flags_.takeDue(view_.anyRangeTicked());
    if (due.correction) {
        view_.showCorrectionValues(reading);
    }
    if (due.settings) {
        view_.showSettings(reading);
    }
}

// The port failed while open (reported by the facility, or met by a frame sent). Polling
// stops, so that one click of "Begain" later opens and polls as its toggle says, and nothing
// on the window looks live; the watch reopens the port when the device is back. All of it is
// done before the technician is told.
void PanelSession::portFailed(const QString& message) {
    if (comm_.portOpen()) {
        comm_.setPortOpen(false);
    }
    if (!lost_) {
        lost_ = true;
        pollingWhenLost_ = pollTimer_.isActive() || writes_.sending();
        writes_.abandon();
        pollTimer_.stop();
        heldPoll_.reset();
        lineTimer_->stop();
        view_.showLamp(Lamp::Idle);
        view_.showPortLost(comm_.device());
        watch_.start();
    }
    reportEndedCommands();
    portFailure_.report(message);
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

void PanelSession::noteInput(const std::vector<std::uint8_t>& input, const InputVerdict& verdict) {
    if (traffic_ != nullptr) {
        traffic_->observe({TrafficKind::Received, QDateTime(), input, verdict, {}, {}});
    }
}

} // namespace tirno
