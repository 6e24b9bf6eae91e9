#include "line_check.h"

#include "link/line/line_times.h"
#include "protocol/frame_verdict.h"
#include "protocol/requests.h"

#include <algorithm>
#include <span>

namespace tirno {
namespace {

constexpr std::size_t RequestBytes = 8;
constexpr std::size_t ExceptionBytes = 5;

bool isRequest(const std::vector<std::uint8_t>& frame, std::uint8_t function) {
    return frame.size() == RequestBytes && frame[1] == function;
}

bool beginsWith(const std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& head) {
    return bytes.size() >= head.size() && std::equal(head.begin(), head.end(), bytes.begin());
}

// An exception reply at the head of the bytes; its function code (without the flag), or 0.
std::uint8_t exceptionFunctionAtHead(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < ExceptionBytes) {
        return 0;
    }
    const auto head = std::span(bytes).first(ExceptionBytes);
    if (judgeFrame(head, {}).kind != FrameKind::Exception) {
        return 0;
    }
    return head[1] & static_cast<std::uint8_t>(~ExceptionFlag);
}

// Nothing but the request, over and over (the last copy perhaps cut short): an echoing
// line whose echo the panel was told not to drop.
bool madeOfCopies(const std::vector<std::uint8_t>& bytes,
                  const std::vector<std::uint8_t>& request) {
    if (bytes.empty() || request.empty()) {
        return false;
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != request[i % request.size()]) {
            return false;
        }
    }
    return true;
}

} // namespace

bool LineCheck::observe(const TrafficEvent& event) {
    const LineVerdict before = verdict_;
    switch (event.kind) {
    case TrafficKind::Sent:
        sent(event.bytes);
        break;
    case TrafficKind::Received:
        received(event);
        break;
    case TrafficKind::Discarded:
        discarded(event);
        break;
    case TrafficKind::Echo:
        if (isRequest(event.bytes, ReadHoldingRegisters)) {
            saw(Outcome::Echo);
        }
        break;
    case TrafficKind::Overflow:
        saw(Outcome::Garbled);
        break;
    case TrafficKind::NoReply:
        conclude();
        break;
    case TrafficKind::Opened:
    case TrafficKind::Closed:
    case TrafficKind::PortLost:
        restart();
        break;
    case TrafficKind::OpenFailed:
    case TrafficKind::SendFailed:
    case TrafficKind::EchoFound:
    case TrafficKind::Turnaround:
        turnaroundMs_ = event.ms;
        verdict_ = judgeWindow();
        break;
    case TrafficKind::PollDelayed:
    case TrafficKind::WriteRefused:
    case TrafficKind::Line:
        break;
    }
    return verdict_ != before;
}

void LineCheck::sent(const std::vector<std::uint8_t>& frame) {
    if (isRequest(frame, ReadHoldingRegisters)) {
        conclude();
        open_ = Poll{frame};
        writes_.clear();
    } else if (isRequest(frame, WriteSingleRegister)) {
        writes_.push_back(frame);
    }
}

// The input is whatever waited in the receive buffer: a write's answer or an exception to
// a write may stand at its head, ahead of the poll's own reply.
void LineCheck::received(const TrafficEvent& event) {
    const auto& bytes = event.bytes;
    if (event.verdict.outcome == InputOutcome::Accepted) {
        saw(Outcome::Valid, 0, bytes[0]);
        conclude();
        return;
    }
    const bool behindWrite = std::ranges::any_of(
        writes_, [&](const std::vector<std::uint8_t>& write) { return beginsWith(bytes, write); });
    const std::uint8_t refusedFunction = exceptionFunctionAtHead(bytes);
    if (behindWrite || refusedFunction == WriteSingleRegister) {
        saw(Outcome::LostBehindWrite);
    } else if (refusedFunction == ReadHoldingRegisters) {
        saw(Outcome::Refused, bytes[2]);
    } else if (open_ && madeOfCopies(bytes, open_->request)) {
        saw(Outcome::Echo);
    } else {
        saw(Outcome::Garbled);
    }
}

// Frames taken apart before they became an input: what concerns a write (its answer, an
// exception to it, its echo) is told with the command, not here.
void LineCheck::discarded(const TrafficEvent& event) {
    const auto& bytes = event.bytes;
    switch (event.frame.kind) {
    case FrameKind::PollReply:
        saw(Outcome::Valid, 0, bytes[0]);
        conclude();
        break;
    case FrameKind::WriteAnswer:
        break;
    case FrameKind::Exception:
        if (exceptionFunctionAtHead(bytes) == ReadHoldingRegisters) {
            saw(Outcome::Refused, event.frame.exceptionCode);
        }
        break;
    case FrameKind::OwnRequest:
        if (isRequest(bytes, ReadHoldingRegisters)) {
            saw(Outcome::Echo);
        }
        break;
    case FrameKind::Tail:
    case FrameKind::Noise:
        saw(Outcome::Garbled);
        break;
    }
}

void LineCheck::saw(Outcome outcome, std::uint8_t exceptionCode, std::uint8_t replyAddress) {
    if (!open_ || outcome < open_->outcome) {
        return;
    }
    open_->outcome = outcome;
    open_->exceptionCode = exceptionCode;
    open_->replyAddress = replyAddress;
}

void LineCheck::conclude() {
    if (!open_) {
        return;
    }
    if (open_->outcome != Outcome::LostBehindWrite) {
        window_.push_back(std::move(*open_));
        if (window_.size() > WindowPolls) {
            window_.pop_front();
        }
    }
    open_.reset();
    verdict_ = judgeWindow();
}

void LineCheck::restart() {
    open_.reset();
    writes_.clear();
    window_.clear();
    verdict_ = {};
    turnaroundMs_ = 0;
}

LineVerdict LineCheck::judgeWindow() const {
    if (window_.empty()) {
        return {};
    }
    const std::size_t recent = std::min(window_.size(), RecentPolls);
    for (auto poll = window_.rbegin(); poll != window_.rbegin() + recent; ++poll) {
        if (poll->outcome != Outcome::Valid) {
            continue;
        }
        const std::uint8_t polled = poll->request[0];
        if (poll->replyAddress != polled) {
            return {LineState::AnotherAddress, 0, polled, poll->replyAddress, 0};
        }
        if (turnaroundMs_ > LineTimes::LateTurnaroundMs) {
            return {LineState::Late, 0, 0, 0, turnaroundMs_};
        }
        return {LineState::Answering, 0, 0, 0, 0};
    }
    // As many failed polls make a bad line after the port opens as after valid replies.
    if (window_.size() < RecentPolls) {
        return {};
    }
    // The strongest sign of the failed polls, the newest where two are alike.
    const Poll* strongest = nullptr;
    for (const Poll& poll : window_) {
        if (poll.outcome != Outcome::Valid &&
            (strongest == nullptr || poll.outcome >= strongest->outcome)) {
            strongest = &poll;
        }
    }
    switch (strongest == nullptr ? Outcome::Nothing : strongest->outcome) {
    case Outcome::Refused:
        return {LineState::Refused, strongest->exceptionCode, 0, 0, 0};
    case Outcome::Garbled:
        return {LineState::Garbled, 0, 0, 0, 0};
    case Outcome::Echo:
        return {LineState::EchoOnly, 0, 0, 0, 0};
    case Outcome::Nothing:
    case Outcome::LostBehindWrite:
    case Outcome::Valid:
        break;
    }
    return {LineState::Silent, 0, 0, 0, 0};
}

} // namespace tirno
