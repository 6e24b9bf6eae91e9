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

// A function-3 request.
constexpr std::size_t RequestBytes = 8;

} // namespace

PanelSession::PanelSession(CommFacility& comm, PollTimer& pollTimer, PanelView& view,
                           MessageSink& messages, const Clock& clock, TimerSource& timers)
    : comm_(comm), pollTimer_(pollTimer), view_(view), messages_(messages), clock_(clock),
      portFailure_(messages), writes_(comm, messages, flags_),
      watch_(
          comm, timers, [this] { reopenedByWatch(); },
          [this] { messages_.showMessage(reopenFailedMessage(comm_)); }) {
    Line& line = comm_.line();
    onComm_ = QObject::connect(&comm_, &CommFacility::onComm, [this] { receive(); });
    frameEnded_ = QObject::connect(&line, &Line::frameEnded,
                                   [this](const ReceivedFrame& frame) { frameEnded(frame); });
    lineFree_ = QObject::connect(&line, &Line::free, [this] { lineFree(); });
    turnaround_ =
        QObject::connect(&line, &Line::turnaroundLearned, [this](int ms) { noteTurnaround(ms); });
}

PanelSession::~PanelSession() {
    QObject::disconnect(onComm_);
    QObject::disconnect(frameEnded_);
    QObject::disconnect(lineFree_);
    QObject::disconnect(turnaround_);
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
        lastRequestWasPoll_ = comm_.output(poll);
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
                                     : portLostMessage(comm_));
        break;
    default:
        comm_.setInBufferCount(0);
        break;
    }
}

// A write's answer, or its refusal, ends the write; the line says when the next request may
// go.
void PanelSession::frameEnded(const ReceivedFrame& frame) {
    if (endsTheTurn(frame.role) && !lastRequestWasPoll_) {
        writes_.answered(frame);
    }
}

// The one place that decides what goes on the line next, once it is free: the writes of a
// command first, then a poll held back for the line.
void PanelSession::lineFree() {
    while (comm_.portOpen() && comm_.line().mayTalk()) {
        // The line is free: an answer the last write still awaited is not coming.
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
        lineFree();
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
    lastRequestWasPoll_ = false;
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
    comm_.line().setResponseTimeoutMs(responseTimeoutMs_);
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
    if (comm_.line().mayTalk()) {
        // A poll still held (its line due at this very tick) is this one's: one tick, one
        // poll.
        heldPoll_.reset();
        sendPoll(addressText);
        return;
    }
    if (!heldPoll_) {
        notePollHeld();
    }
    heldPoll_ = addressText;
}

// Why the line is not free for a tick's poll, in the trace's words.
void PanelSession::notePollHeld() {
    const Line& line = comm_.line();
    const int exchangeMs = line.times().exchangeMs(RequestBytes, PollReplyLength);
    switch (line.state()) {
    case Line::State::Receiving:
        note(TrafficKind::PollDelayed,
             QStringLiteral("poll held until the reply still arriving has ended"));
        break;
    case Line::State::AnswerMayFollow:
        note(TrafficKind::PollDelayed,
             QStringLiteral("poll held %1 ms: bytes came back that answer nothing, and the "
                            "reply may still follow them")
                 .arg(line.msLeft()));
        break;
    default:
        note(TrafficKind::PollDelayed,
             QStringLiteral("poll held %1 ms: one poll and its reply take %2 ms on this line")
                 .arg(line.msLeft())
                 .arg(exchangeMs));
        break;
    }
}

// The instrument's turnaround, told once it is known and whenever it grows or shrinks: the
// line check calls an instrument late from it, and polls wait for it.
void PanelSession::noteTurnaround(int ms) {
    if (traffic_ != nullptr) {
        traffic_->observe({TrafficKind::Turnaround,
                           QDateTime(),
                           {},
                           {},
                           QStringLiteral("the instrument answers %1 ms after a request").arg(ms),
                           {},
                           ms});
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
    if (lastRequestWasPoll_ && !comm_.line().heardSinceRequest()) {
        note(TrafficKind::NoReply, QStringLiteral("to the last poll: nothing came back"));
    }
    view_.showLamp(Lamp::Sent);
    const RequestFrame poll = buildPollRequest(*address);
    if (!comm_.output(poll)) {
        portFailed(portLostMessage(comm_));
        return false;
    }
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
        traffic_->observe({kind, QDateTime(), {}, {}, text, {}, 0});
    }
}

void PanelSession::noteInput(const std::vector<std::uint8_t>& input, const InputVerdict& verdict) {
    if (traffic_ != nullptr) {
        traffic_->observe({TrafficKind::Received, QDateTime(), input, verdict, {}, {}, 0});
    }
}

} // namespace tirno
