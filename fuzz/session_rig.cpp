#include "session_rig.h"

#include "fixtures/libmodbus_replies.h"
#include "modbus_reference.h"
#include "protocol/hex_text.h"
#include "session/port_messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tirno::fuzzing {
namespace {

const LinkConfiguration Link{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("9600,N,8,1")};
// Scripted waits stop here: virtual time is cheap, but a 1 ms Delay ticks on every step.
constexpr qint64 ScriptTimeMs = 20000;
// The quiet line: long enough for the watch to retry a returning device and to see several
// polls at the longest Delay, and as many polls as show that the panel reads.
constexpr qint64 QuietMs = 12000;
constexpr std::int64_t QuietPolls = 6;
constexpr int MostQuietSteps = 200000;
constexpr int LatencyTimerMs = 16;
// The panel's response time-out as it starts: the longest it waits for an answer to begin.
constexpr qint64 ResponseTimeoutMs = 1000;
// The answers of the quiet line a master may talk over while it learns how long the
// instrument takes to turn round; after them, none.
constexpr int AnswersToLearnFrom = 3;

// A reply whose every register differs from every other, so that a value read from any
// other register than its own shows; the display value and the linear correction above the
// sign rule's bound.
std::vector<std::uint8_t> replyOfDistinctRegisters() {
    std::array<std::uint16_t, 50> registers{};
    for (std::size_t k = 0; k < registers.size(); ++k) {
        registers[k] = static_cast<std::uint16_t>(0x1234 + 0x0F1F * k);
    }
    return referenceReply(0xFF, registers);
}

const std::array<std::vector<std::uint8_t>, 4>& pollReplies() {
    static const std::array<std::vector<std::uint8_t>, 4> replies{
        testing::bytesOfHex(fixtures::ReplyA), testing::bytesOfHex(fixtures::ReplyB),
        testing::bytesOfHex(fixtures::ReplyZero), replyOfDistinctRegisters()};
    return replies;
}

// The first field of a reading shown that is not what the input's registers say, and both
// values; empty when all are.
std::string differingField(const ReadingView& shown, const ReferenceReading& said, bool liveFields,
                           bool settings, bool corrections) {
    const auto differs = [](const char* name, auto shownValue, auto saidValue) {
        return shownValue == saidValue
                   ? std::string()
                   : std::string(name) + " shows " + std::to_string(shownValue) +
                         " where the input's registers give " + std::to_string(saidValue);
    };
    std::vector<std::string> found;
    if (liveFields) {
        found = {differs("DisplayValue", shown.DisplayValue, said.displayTenths),
                 differs("AD_TOTO", shown.AD_TOTO, said.adToto),
                 differs("AD_GAIN", shown.AD_GAIN, said.adGain),
                 differs("AD_OFFT", shown.AD_OFFT, said.adOfft),
                 differs("the linear-correction value", shown.LinearCorrectionValue,
                         said.linearCorrectionTenths),
                 differs("frequ", shown.frequ, said.frequ),
                 differs("mode", shown.mode, said.mode)};
    }
    if (settings) {
        for (auto text :
             {differs("BAUD", shown.BAUD, said.baud), differs("ADD", shown.ADD, said.add),
              differs("DS_H", shown.DS_H, said.dsH), differs("DS_L", shown.DS_L, said.dsL)}) {
            found.push_back(text);
        }
    }
    if (corrections) {
        for (std::size_t i = 0; i < shown.corrections.size(); ++i) {
            found.push_back(differs(("correction value " + std::to_string(i + 1)).c_str(),
                                    shown.corrections[i], said.corrections[i]));
        }
    }
    const auto first =
        std::ranges::find_if(found, [](const std::string& text) { return !text.empty(); });
    return first == found.end() ? std::string() : *first;
}

// The reply as the instrument at `address` gives it: an instrument answers with its own
// address.
std::vector<std::uint8_t> replyFrom(std::uint8_t address, std::vector<std::uint8_t> reply) {
    reply[0] = address;
    reply.resize(reply.size() - 2);
    const std::uint16_t crc = referenceCrc(reply);
    reply.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    reply.push_back(static_cast<std::uint8_t>(crc >> 8));
    return reply;
}

bool isWrite(std::span<const std::uint8_t> frame) {
    return frame.size() == 8 && frame[1] == 0x06;
}

} // namespace

SessionRig::SessionRig(const ScriptLine& line)
    : line_(line), model_(line.characterMs, line.echo),
      lossReport_(timers_.makeTimer([this] { reportLoss(); })),
      piece_(timers_.makeTimer([this] { handOverNextPiece(); })), addressPick_(line.addressPick),
      delayPick_(line.delayPick) {
    fake_.setCharacterTime(line.characterMs);
    tracing_ = std::getenv("TIRNO_FUZZ_TRACE") != nullptr;
    box_.whileUp = [this](const QString& text) { messageShown(text); };
    session_.setEchoMode(line.echo);
    session_.startUp(Link);
}

SessionRig::~SessionRig() {
    box_.whileUp = nullptr;
}

void SessionRig::play(SessionScript& script) {
    script_ = &script;
    while (!script.ended()) {
        run(script.next(), false);
    }
    quiet();
    script_ = nullptr;
}

void SessionRig::run(const ScriptEvent& event, bool underBox) {
    trail_.emplace_back(now(), event);
    if (tracing_) {
        std::fprintf(stderr, "%9lld ms %s%s\n", static_cast<long long>(now()),
                     underBox ? "(under a box) " : "", describe(event).c_str());
    }
    std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, Wait>) {
                wait(e.ms);
            } else if constexpr (std::is_same_v<E, Answer>) {
                answer(e);
            } else if constexpr (std::is_same_v<E, Noise>) {
                arrive(e.bytes);
            } else if constexpr (std::is_same_v<E, PortEvent>) {
                port(e);
            } else if (underBox) {
                // A modal box keeps the technician's hands off the window.
            } else if constexpr (std::is_same_v<E, Click>) {
                click(e);
            } else if constexpr (std::is_same_v<E, Edit>) {
                (e.address ? addressPick_ : delayPick_) = e.pick;
            } else if constexpr (std::is_same_v<E, BoxUp>) {
                boxBudget_ = e.events;
            }
        },
        event);
    // What the facility reports from the event loop comes before the next event.
    timers_.advance(0);
    checkState("after " + describe(event));
    checkAfterEvent();
}

void SessionRig::wait(int ms) {
    if (now() < ScriptTimeMs) {
        timers_.advance(ms);
    }
}

// The instrument begins its answer once its turnaround after the last request is over.
// An echo of the last frame comes back at once, the instrument's answer once its turnaround
// after that frame is over.
void SessionRig::answer(const Answer& answer) {
    const qint64 dueMs = lastSentMs_ + lineMs(lastFrame_.size()) + line_.turnaroundMs;
    if (line_.turnaroundMs > 0 && now() < dueMs && now() < ScriptTimeMs) {
        if (answer.echoFirst && !lastFrame_.empty()) {
            arrive(lastFrame_);
        }
        timers_.advance(dueMs - now());
        Answer rest = answer;
        rest.echoFirst = false;
        handOver(answerBytes(rest), answer);
        return;
    }
    handOver(answerBytes(answer), answer);
}

void SessionRig::handOver(const std::vector<std::uint8_t>& bytes, const Answer& answer) {
    const std::size_t piece = answer.pieceBytes == 0 ? bytes.size() : answer.pieceBytes;
    quietPieceBytes_ = std::max<std::size_t>(1, std::min<std::size_t>(piece, 64));
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        const auto end = bytes.begin() + static_cast<long>(std::min(bytes.size(), at + piece));
        arrive(std::vector<std::uint8_t>(bytes.begin() + static_cast<long>(at), end));
        if (at + piece < bytes.size()) {
            timers_.advance(answer.gapMs);
        }
    }
}

// The instrument answers the last request (a write by its echo, a poll by a reply), or says
// something else; then the line may spoil it, repeat it, or bring the request back first.
std::vector<std::uint8_t> SessionRig::answerBytes(const Answer& answer) const {
    const auto& reply =
        pollReplies()[static_cast<std::size_t>(answer.reply) % pollReplies().size()];
    std::vector<std::uint8_t> bytes;
    switch (answer.kind) {
    case AnswerKind::Natural:
        bytes = isWrite(lastFrame_) ? lastFrame_ : reply;
        break;
    case AnswerKind::Exception:
        bytes = referenceException(lastFrame_.empty() ? 0xFF : lastFrame_[0],
                                   lastFrame_.size() > 1 ? lastFrame_[1] : 0x03,
                                   static_cast<std::uint8_t>(1 + answer.extra % 11));
        break;
    case AnswerKind::PollReply:
        bytes = reply;
        break;
    case AnswerKind::WriteEcho:
        bytes = lastWrite_.empty() ? referenceWrite(0xFF, 10, 11) : lastWrite_;
        break;
    }
    if (answer.corrupt) {
        bytes[answer.extra % bytes.size()] ^= static_cast<std::uint8_t>(1U << (answer.extra % 8));
    }
    if (answer.truncate && bytes.size() > 1) {
        bytes.resize(bytes.size() - 1 - answer.extra % (bytes.size() - 1));
    }
    if (answer.doubled) {
        const auto once = bytes;
        bytes.insert(bytes.end(), once.begin(), once.end());
    }
    if (answer.echoFirst && !lastFrame_.empty()) {
        bytes.insert(bytes.begin(), lastFrame_.begin(), lastFrame_.end());
    }
    return bytes;
}

// A serial port does not report new bytes while the panel is still handling the last ones:
// what arrives under a box opened from that handling is handed over once it has returned.
void SessionRig::arrive(std::vector<std::uint8_t> bytes) {
    if (arrivalDepth_ > 0) {
        deferred_.push_back(std::move(bytes));
        return;
    }
    ++arrivalDepth_;
    arrivalMs_ = now();
    comm_.arrive(bytes);
    --arrivalDepth_;
    while (arrivalDepth_ == 0 && !deferred_.empty()) {
        auto next = std::move(deferred_.front());
        deferred_.pop_front();
        arrive(std::move(next));
    }
}

void SessionRig::click(const Click& click) {
    inClick_ = true;
    switch (click.button) {
    case Button::Begain:
        begain();
        break;
    case Button::CloseOpen:
        closeOpen();
        break;
    case Button::Reset:
        session_.reset();
        expected_.countersReset();
        expectedIn_ = 0;
        lastIn_ = 0;
        break;
    case Button::RangeBox: {
        // A box ticked unticks the other four; a ticked one clicked again is unticked.
        const std::size_t box = click.picks[0] % ranges_.size();
        const bool ticked = !ranges_[box];
        ranges_.fill(false);
        ranges_[box] = ticked;
        view_.rangeTicked = ticked;
        break;
    }
    default:
        command(click);
        break;
    }
    inClick_ = false;
}

void SessionRig::begain() {
    const bool wasOpen = fake_.portOpen();
    const bool timerWasRunning = timer_.isActive();
    const int framesBefore = framesSent_;
    const int messagesBefore = box_.shown;
    const int opensBefore = opens_;
    const int boxEventsBefore = boxEvents_;
    const FieldText& address = fieldText(addressPick_);
    if (!wasOpen) {
        expected_.dropHeldPoll();
        expected_.begainOpens(address);
    }
    inBegain_ = true;
    session_.begin(Link, address.text);
    inBegain_ = false;
    if (boxEvents_ != boxEventsBefore) {
        // What happened under its box is judged on its own.
    } else if (wasOpen) {
        if (framesSent_ != framesBefore || timer_.isActive() != timerWasRunning) {
            breach("\"Begain\" on an open port did more than say so");
        }
        if (box_.shown == messagesBefore) {
            breach("\"Begain\" on an open port said nothing");
        }
    } else if (opens_ == opensBefore) {
        if (box_.shown == messagesBefore) {
            breach("\"Begain\" could not open the port and said nothing");
        }
    } else if (!lost_) {
        if (expected_.begainPollOwed()) {
            breach("\"Begain\" opened the port but sent no poll to the Address");
        }
        if (timer_.isActive() == timerWasRunning) {
            breach("\"Begain\" opened the port but did not switch Timer1 over");
        }
    }
    expected_.begainEnded();
}

void SessionRig::closeOpen() {
    if (!fake_.portOpen()) {
        session_.toggleOpen();
        return;
    }
    const bool cutShort = expected_.commandsPending();
    const int messagesBefore = box_.shown;
    const int boxEventsBefore = boxEvents_;
    expected_.abandonCommands();
    expected_.dropHeldPoll();
    session_.toggleOpen();
    if (fake_.portOpen()) {
        breach("\"Close/OP\" left the port open");
    }
    if (cutShort && box_.shown == messagesBefore) {
        breach("\"Close/OP\" cut a command short and said nothing");
    }
    if (cutShort && !timer_.isActive() && boxEvents_ == boxEventsBefore) {
        breach("\"Close/OP\" cut a command short and left polling off");
    }
}

void SessionRig::command(const Click& click) {
    CommandClick expected;
    expected.button = click.button;
    for (std::size_t i = 0; i < click.picks.size(); ++i) {
        expected.fields[i] = &fieldText(click.picks[i]);
    }
    expected.ranges = ranges_;
    expected.address = &fieldText(addressPick_);
    const QString& at = expected.address->text;
    const int messagesBefore = box_.shown;
    const int writesBefore = writesSent_;
    const bool pendingBefore = expected_.commandsPending();
    const bool queuedBefore = session_.lineQueued();
    const bool timerWasRunning = timer_.isActive();
    const bool lostBefore = lost_;
    const int boxEventsBefore = boxEvents_;
    const std::string refusal = expected_.clicked(expected, fake_.portOpen());
    const auto text = [&](std::size_t i) { return expected.fields[i]->text; };
    switch (click.button) {
    case Button::TuningClear:
        session_.tuningClear(at);
        break;
    case Button::TuningReset:
        session_.tuningReset(at);
        break;
    case Button::SettingsSave:
        session_.saveSettings({text(0), text(1), text(2), text(3)}, at);
        break;
    case Button::Gather:
        session_.gather(ranges_, at);
        break;
    case Button::CorrectionSave:
        session_.saveCorrection({text(0), text(1), text(2), text(3), text(4), text(5)}, at);
        break;
    default:
        session_.saveAll(at);
        break;
    }
    // Taken on: a write went out, or waits for the line, or polling stopped for it (what
    // happened under a box of its own aside).
    const bool said = box_.shown != messagesBefore;
    const bool calm = boxEvents_ == boxEventsBefore && !lost_ && !lostBefore;
    const bool wentOut = (writesSent_ != writesBefore && !pendingBefore) ||
                         (calm && ((session_.lineQueued() && !queuedBefore) ||
                                   (timerWasRunning && !timer_.isActive())));
    if (!refusal.empty() && wentOut) {
        breach("a command that must be refused, as " + refusal + ", was accepted" +
               (said ? " (and a message shown)" : ""));
    }
    if (!refusal.empty() && !said) {
        breach("a command that must be refused, as " + refusal + ", was refused without a word");
    }
    if (refusal.empty() && said && !wentOut && calm && fake_.portOpen()) {
        breach("a command that must go out was refused with a message");
    }
}

void SessionRig::port(const PortEvent& event) {
    switch (event.change) {
    case PortChange::Pull:
        // The node that comes back is a new one.
        fake_.acceptOpens();
        refusingSinceMs_.reset();
        if (fake_.present) {
            fake_.present = false;
            absentSinceMs_ = now();
        }
        mayHaveSeenGone_ = mayHaveSeenGone_ || lost_;
        if (fake_.portOpen()) {
            lose();
        }
        break;
    case PortChange::PutBack:
        putBack();
        break;
    case PortChange::Fail:
        if (fake_.portOpen()) {
            lose();
        }
        break;
    case PortChange::FailAnOutput:
        fake_.failOutputAfter(event.okOutputs);
        break;
    case PortChange::RefuseNextOpen:
        fake_.failNextOpen(PortError::PermissionDenied, QStringLiteral("Permission denied"));
        break;
    case PortChange::RefuseOpens:
        fake_.refuseOpens(PortError::PermissionDenied, QStringLiteral("Permission denied"));
        if (!refusingSinceMs_) {
            refusingSinceMs_ = now();
        }
        break;
    }
}

void SessionRig::lose() {
    markLost();
    comm_.fail();
}

// The watch looks for the device a few times a second from the loss on: an absence that
// long while it watches cannot escape it.
void SessionRig::markLost() {
    lost_ = true;
    watchSinceMs_ = now();
    watchGaveUp_ = false;
    seenGone_ = !fake_.present;
    mayHaveSeenGone_ = !fake_.present;
    pollingWhenLost_ = timer_.isActive() || expected_.commandsPending();
    reopenedByWatch_ = false;
    expected_.abandonCommands();
    expected_.dropHeldPoll();
    model_.reset();
}

void SessionRig::putBack() {
    if (fake_.present) {
        return;
    }
    fake_.present = true;
    backMs_ = now();
    if (lost_ && !watchGaveUp_ && absentSinceMs_ &&
        now() - std::max(*absentSinceMs_, watchSinceMs_) >= PortWatch::CheckIntervalMs) {
        seenGone_ = true;
    }
    absentSinceMs_.reset();
}

void SessionRig::tick() {
    const FieldText& address = fieldText(addressPick_);
    if (tracing_) {
        std::fprintf(stderr, "  %7lld ms  tick, Address \"%s\"\n", static_cast<long long>(now()),
                     address.text.toUtf8().constData());
    }
    expected_.ticked(fake_.portOpen(), address);
    session_.tick(fieldText(delayPick_).text, address.text);
}

// Everything a box reports must be done before it shows, so the state is checked as it
// comes up; then the events the script leaves under it run.
void SessionRig::messageShown(const QString& text) {
    if (text == reopenFailedMessage(comm_)) {
        watchGaveUp_ = true;
    }
    checkState("as a message box came up (" + text.left(40).toStdString() + ")");
    if (boxBudget_ == 0 || boxDepth_ > 0 || script_ == nullptr) {
        return;
    }
    const int events = std::exchange(boxBudget_, 0);
    ++boxDepth_;
    const bool inBegain = std::exchange(inBegain_, false);
    const bool inClick = std::exchange(inClick_, false);
    for (int i = 0; i < events && !script_->ended(); ++i) {
        ++boxEvents_;
        run(script_->next(), true);
    }
    inBegain_ = inBegain;
    inClick_ = inClick;
    --boxDepth_;
}

// A device that failed under an output is reported by the facility from the event loop,
// unless the port has been opened again by then.
void SessionRig::reportLoss() {
    if (std::exchange(lossUnreported_, false) && !fake_.portOpen()) {
        // Polling is what it is when the loss is reported ("Begain" switches it over after
        // its poll met the failure).
        pollingWhenLost_ = timer_.isActive() || expected_.commandsPending();
        fake_.raise(CommEvent::PortLost);
    }
}

int SessionRig::lineMs(std::size_t characters) const {
    return static_cast<int>(std::ceil(static_cast<double>(characters) * line_.characterMs));
}

// The script is over: the device is there, opens, and the instrument at the address asked
// answers each request in the script's last piece size, each piece as the line fills it (within an
// adapter's gaps).
void SessionRig::quiet() {
    timers_.advance(0);
    fake_.acceptOpens();
    refusingSinceMs_.reset();
    putBack();
    quiet_ = true;
    if (tracing_) {
        std::fprintf(stderr, "%9lld ms the line goes quiet\n", static_cast<long long>(now()));
    }
    quietGapMs_ = std::clamp(lineMs(quietPieceBytes_), 1, LatencyTimerMs);
    const qint64 start = now();
    // The tick due now takes the interval from Delay: three of those after it.
    const auto delay = fieldText(delayPick_).number;
    const qint64 interval = delay && *delay >= 1 && *delay <= 65535 ? *delay : timer_.interval();
    // Writes still to go come first, each at most a generous write cycle and as long as an
    // answer may take to begin (a line taken to echo hides each write's answer as its echo,
    // and an instrument heard to answer late is waited for).
    const auto writes = static_cast<qint64>(expected_.writesPending());
    const qint64 limit = timer_.interval() + 3 * interval + QuietMs +
                         writes * (lineMs(2 * 105) + 100 + ResponseTimeoutMs);
    const std::int64_t polls = expected_.timerPolls();
    const std::int64_t accepted = acceptedEver_;
    repliesHandedOver_ = 0;
    opensAtQuiet_ = opens_;
    for (int step = 0; expected_.timerPolls() - polls < QuietPolls && now() < start + limit;
         ++step) {
        const qint64 next = timers_.nextDueMs();
        if (next < 0 || next > start + limit) {
            break;
        }
        // Closed by the technician with nothing to go out, a port stays as it is: a few
        // ticks show that.
        if (!fake_.portOpen() && !session_.portLost() && !expected_.commandsPending() &&
            now() >= start + 2 * std::max(interval, qint64{timer_.interval()}) + 1000) {
            break;
        }
        if (step == MostQuietSteps) {
            breach("timers keep firing on a quiet line without end");
        }
        timers_.advance(std::max<qint64>(0, next - now()));
        checkState("on the quiet line");
        checkAfterEvent();
    }
    checkQuietEnd(expected_.timerPolls() - polls, acceptedEver_ - accepted);
}

// On the quiet line nothing accepted stays unsent, and a lost port whose device went and
// came back is reopened. Polling, the panel reads every reply the instrument hands over
// whole but for the first two: what waited when the line went quiet (a write's answer, the
// rest of a frame, bytes the echo canceller held) spoils the first reply, and where it made
// the first end early, that reply's last bytes lead the second.
void SessionRig::checkQuietEnd(std::int64_t polls, std::int64_t accepted) {
    if (expected_.commandsPending()) {
        breach("a command accepted was never sent in full");
    }
    if (session_.portLost()) {
        // Told once, the technician reopens it; or reopened, and failed again under an
        // output the script had armed to fail.
        if (watchGaveUp_ || opens_ > opensAtQuiet_) {
            return;
        }
        if (seenGone_) {
            breach("the device went and came back, but the port was not reopened");
        }
        // It failed with its device present: only the device going and coming back reopens
        // it, and that must.
        const int opensBefore = opens_;
        fake_.present = false;
        absentSinceMs_ = now();
        mayHaveSeenGone_ = true;
        timers_.advance(2 * PortWatch::CheckIntervalMs + 1);
        putBack();
        for (qint64 waited = 0; opens_ == opensBefore && waited < PortWatch::RetryMs + 1000;
             waited += PortWatch::CheckIntervalMs) {
            timers_.advance(PortWatch::CheckIntervalMs);
        }
        checkState("after the device was pulled and put back");
        checkAfterEvent();
        if (opens_ == opensBefore && !watchGaveUp_) {
            breach("the device was pulled and put back, but the port was not reopened");
        }
        return;
    }
    const bool polling = fake_.portOpen() && timer_.isActive();
    // With an Address outside 0..255 the ticks send nothing (a poll held from before may).
    if (polling && !fieldText(addressPick_).asByte()) {
        return;
    }
    if (polling) {
        if (polls < 3) {
            breach("Timer1 runs on an open port, but only " + std::to_string(polls) +
                   " polls went out on the quiet line");
        }
        if (accepted < repliesHandedOver_ - 2) {
            breach("polling, but only " + std::to_string(accepted) + " of the " +
                   std::to_string(repliesHandedOver_) +
                   " replies handed over whole were read: the panel is stuck");
        }
        return;
    }
    if (polls != 0) {
        breach(std::to_string(polls) + " polls went out with polling off or the port closed");
    }
    if (session_.lineQueued()) {
        breach("polling is off, but something still waits for the line forever");
    }
}

// A 2-wire bus: a request heard while the instrument turns round is not taken in; one on the
// pair while the answer is (its first byte included) spoils the rest of it.
void SessionRig::respond(std::span<const std::uint8_t> request) {
    if (!answering_.empty()) {
        if (now() + lineMs(request.size()) > answerStartsMs_ && now() < answerEndsMs_) {
            spoilAnswer();
        }
        return;
    }
    const auto answer = isWrite(request) ? std::vector(request.begin(), request.end())
                                         : replyFrom(request[0], pollReplies()[0]);
    answering_.assign(answer.begin(), answer.end());
    answeringPoll_ = !isWrite(request);
    answerSpoilt_ = false;
    answerStartsMs_ = now() + lineMs(request.size()) + line_.turnaroundMs;
    answerEndsMs_ = answerStartsMs_ + lineMs(answer.size());
    piece_->start(lineMs(request.size()) + line_.turnaroundMs +
                  lineMs(std::min(quietPieceBytes_, answering_.size())) + 1);
}

// Once the instrument has answered a few polls, the panel knows how long it takes and no
// poll's answer is talked over any more.
void SessionRig::spoilAnswer() {
    if (!std::exchange(answerSpoilt_, true) && answeringPoll_) {
        ++pollAnswersSpoilt_;
        if (repliesHandedOver_ + pollAnswersSpoilt_ > AnswersToLearnFrom) {
            breach("a request went out on the quiet line while the answer to a poll was on "
                   "the pair, after the instrument had handed over " +
                   std::to_string(repliesHandedOver_) + " replies whole (and " +
                   std::to_string(pollAnswersSpoilt_ - 1) + " spoilt), each beginning " +
                   std::to_string(line_.turnaroundMs) + " ms after its request");
        }
    }
    for (std::uint8_t& byte : answering_) {
        byte = static_cast<std::uint8_t>(byte ^ 0x5A);
    }
}

void SessionRig::handOverNextPiece() {
    std::vector<std::uint8_t> piece;
    while (!answering_.empty() && piece.size() < quietPieceBytes_) {
        piece.push_back(answering_.front());
        answering_.pop_front();
    }
    if (!answering_.empty()) {
        piece_->start(quietGapMs_);
    } else if (answeringPoll_ && !answerSpoilt_) {
        ++repliesHandedOver_;
    }
    arrive(std::move(piece));
}

void SessionRig::checkState(const std::string& when) {
    const std::string at = " (" + when + ")";
    const PollCounters& counters = session_.counters();
    if (counters.InCount < lastIn_) {
        breach("In went down from " + std::to_string(lastIn_) + " to " +
               std::to_string(counters.InCount) + at);
    }
    lastIn_ = counters.InCount;
    if (counters.InCount != expectedIn_) {
        breach("In is " + std::to_string(counters.InCount) + ", but " +
               std::to_string(expectedIn_) + " inputs passed the reply test" + at);
    }
    if (counters.OutCount != expected_.timerPolls()) {
        breach("Out is " + std::to_string(counters.OutCount) + ", but " +
               std::to_string(expected_.timerPolls()) + " polls of the timer went out" + at);
    }
    if (view_.readings != acceptedEver_) {
        breach(std::to_string(view_.readings) + " readings were shown for " +
               std::to_string(acceptedEver_) + " inputs that passed" + at);
    }
    if (view_.readings > 0) {
        if (const auto why = differingField(view_.lastReading, referenceReading(lastAccepted_),
                                            true, true, true);
            !why.empty()) {
            breach("the reading shown is not that of the last input that passed: " + why + at);
        }
    }
    if (view_.correctionsShown != correctionsChecked_) {
        correctionsChecked_ = view_.correctionsShown;
        if (const auto why = differingField(view_.lastCorrections, referenceReading(lastAccepted_),
                                            false, false, true);
            !why.empty()) {
            breach("the correction fields are not those of the last input that passed: " + why +
                   at);
        }
    }
    if (view_.settingsShown != settingsChecked_) {
        settingsChecked_ = view_.settingsShown;
        if (const auto why = differingField(view_.lastSettings, referenceReading(lastAccepted_),
                                            false, true, false);
            !why.empty()) {
            breach("the settings fields are not those of the last input that passed: " + why + at);
        }
    }
    const bool saysLost = session_.portLost();
    if (saysLost && fake_.portOpen()) {
        breach("the port is open, but the panel says it is lost" + at);
    }
    if (expected_.commandsPending() && timer_.isActive()) {
        breach("Timer1 runs while a command is going out" + at);
    }
    if (lossUnreported_) {
        return;
    }
    if (saysLost != lost_) {
        breach(std::string(lost_ ? "the port failed, but the panel does not say it is lost"
                                 : "the panel says the port is lost, but it did not fail") +
               at);
    }
    if (view_.lostShown != lost_) {
        breach(std::string(lost_ ? "the port is lost, but the title does not say so"
                                 : "the title says the port is lost, but it is not") +
               at);
    }
    if (lost_ && timer_.isActive()) {
        breach("Timer1 runs on a lost port" + at);
    }
    if (lost_ && view_.lamp != Lamp::Idle) {
        breach("the lamp looks live on a lost port" + at);
    }
    if (watchShouldHaveGivenUp()) {
        breach("the watch kept trying a device whose every open is refused past its retry "
               "time, and said nothing" +
               at);
    }
}

// A device back after the watch saw it gone, every open refused since before it came back:
// the watch tries it for its retry time from its first look at the device, then gives up
// and says so (a check interval's slack on either side, and one for a loss reported late).
bool SessionRig::watchShouldHaveGivenUp() const {
    const qint64 triedSinceMs = std::max(backMs_, watchSinceMs_);
    return lost_ && seenGone_ && !watchGaveUp_ && fake_.present && refusingSinceMs_ &&
           *refusingSinceMs_ <= backMs_ &&
           now() > triedSinceMs + PortWatch::RetryMs + 3 * PortWatch::CheckIntervalMs;
}

// The end of a command and the watch's reopen both switch polling on.
void SessionRig::checkAfterEvent() {
    const bool live = fake_.portOpen() && !lost_;
    if (expected_.takeCommandsDone() && live && !timer_.isActive()) {
        breach("the last write of a command went out, but polling stayed off");
    }
    if (std::exchange(reopenedByWatch_, false) && pollingWhenLost_ && live && !timer_.isActive()) {
        breach("the watch reopened a port lost while polling, but polling did not resume");
    }
}

void SessionRig::breach(const std::string& what) const {
    std::fprintf(stderr, "fuzz_session: breach at %lld ms: %s\n",
                 static_cast<long long>(timers_.nowMs()), what.c_str());
    std::fprintf(stderr, "line: %.4f ms a character, echo %d; events:\n", line_.characterMs,
                 static_cast<int>(line_.echo));
    for (const auto& [ms, event] : trail_) {
        std::fprintf(stderr, "  %7lld ms  %s\n", static_cast<long long>(ms),
                     describe(event).c_str());
    }
    std::abort();
}

void SessionRig::trace(const char* what, std::span<const std::uint8_t> bytes) const {
    if (tracing_) {
        std::fprintf(stderr, "  %7lld ms  %s %s\n", static_cast<long long>(now()), what,
                     toHexText(bytes).c_str());
    }
}

void SessionRig::arriving(std::span<const std::uint8_t> bytes) {
    trace("arrived", bytes);
    model_.arrived(now(), bytes);
}

void SessionRig::sent(std::span<const std::uint8_t> frame) {
    trace("sent", frame);
    ++framesSent_;
    model_.timePassed(now());
    if (const auto why = model_.requestBreach(now()); !why.empty()) {
        breach(why + ": " + toHexText(frame));
    }
    if (const auto why = expected_.sent(frame, inBegain_, timer_.isActive()); !why.empty()) {
        breach(why);
    }
    model_.requestSent(now(), frame);
    if (tracing_ && model_.turnaroundMs()) {
        std::fprintf(stderr,
                     "  %7lld ms  (the instrument was heard to answer %lld ms after a request)\n",
                     static_cast<long long>(now()), static_cast<long long>(*model_.turnaroundMs()));
    }
    lastSentMs_ = now();
    lastFrame_.assign(frame.begin(), frame.end());
    if (isWrite(frame)) {
        ++writesSent_;
        lastWrite_ = lastFrame_;
    }
    if (quiet_) {
        respond(frame);
    }
}

void SessionRig::outputOnClosedPort(std::span<const std::uint8_t> frame) {
    breach("a frame was handed to a closed port: " + toHexText(frame));
}

void SessionRig::outputFailed() {
    markLost();
    lossUnreported_ = true;
    lossReport_->start(0);
}

void SessionRig::taken(std::span<const std::uint8_t> input) {
    trace("input", input);
    const bool inArrival = arrivalDepth_ > 0 && now() == arrivalMs_;
    model_.timePassed(now());
    if (const auto why = model_.inputBreach(now(), inArrival); !why.empty()) {
        breach(why);
    }
    if (const auto why = model_.taken(input); !why.empty()) {
        breach(why);
    }
    checkState("as an input was taken");
    if (passesReplyTest(input)) {
        ++expectedIn_;
        ++acceptedEver_;
        lastAccepted_.assign(input.begin(), input.end());
    }
}

void SessionRig::emptied() {
    model_.emptied();
}

// An open drops a loss the facility has not reported yet: it no longer describes the port.
void SessionRig::portChanged(bool open) {
    model_.reset();
    if (!open) {
        return;
    }
    ++opens_;
    if (lost_ && !inClick_) {
        reopenedByWatch_ = true;
        if (!mayHaveSeenGone_) {
            breach("the watch reopened a port whose device never went away (it failed in place)");
        }
    }
    lost_ = false;
    lossUnreported_ = false;
    lossReport_->stop();
}

// A click that fails to open a lost port starts the watch again if it had given up.
void SessionRig::openRefused() {
    if (inClick_ && lost_ && watchGaveUp_) {
        watchGaveUp_ = false;
        watchSinceMs_ = now();
        seenGone_ = !fake_.present;
        mayHaveSeenGone_ = seenGone_;
    }
}

void SessionRig::capacitySet(std::size_t bytes) {
    model_.setCapacity(bytes);
}

} // namespace tirno::fuzzing
