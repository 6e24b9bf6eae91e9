#pragma once

// What the panel may send, from what the technician did: "Begain"'s one poll to the Address,
// a poll for each tick of Timer1 to the Address of that tick (a newer tick's, a click of a
// command, a close or a loss drops one still waiting for the line), and the writes of every
// command that was accepted, in the order clicked and each to the address of its click. A
// command is accepted only with the port open, every value fitting its register, a range
// ticked for "gather", and an Address that holds a number fitting a byte: an Address with
// no number would read as 0, the broadcast address. Frames are built by the fuzzer's own
// reference, never by the code under test.

#include "field_texts.h"
#include "session_script.h"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tirno::fuzzing {

struct CommandClick {
    Button button = Button::TuningClear;
    // The fields the button reads, in its order (settings: DS_H, DS_L, BAUD, ADD).
    std::array<const FieldText*, 6> fields{};
    std::array<bool, 5> ranges{};
    const FieldText* address = nullptr;
};

class ExpectedRequests {
public:
    // "Begain" opens the port: it sends one poll to the Address now, if the Address fits a
    // byte. Ended once "Begain" has returned.
    void begainOpens(const FieldText& address);
    bool begainPollOwed() const { return begainPoll_.has_value(); }
    void begainEnded() { begainPoll_.reset(); }

    // A tick of Timer1: with the port open and no command going out it asks for a poll.
    void ticked(bool portOpen, const FieldText& address);
    void dropHeldPoll() { owedPoll_.reset(); }

    // A write command was clicked: empty when it must go out (its frames are then expected),
    // else why it must be refused.
    std::string clicked(const CommandClick& click, bool portOpen);
    // The port closed or failed: the rest of every command is dropped.
    void abandonCommands() { writes_.clear(); }
    bool commandsPending() const { return !writes_.empty(); }
    std::size_t writesPending() const { return writes_.size(); }
    // The last write expected went out since last asked.
    bool takeCommandsDone() { return std::exchange(commandsDone_, false); }

    // A frame went out: empty when it was expected, else what is wrong with it.
    std::string sent(std::span<const std::uint8_t> frame, bool fromBegain, bool timerRunning);

    // Polls of the timer sent since start-up or "Reset".
    std::int64_t timerPolls() const { return timerPolls_; }
    void countersReset() { timerPolls_ = 0; }

private:
    std::string sentPoll(std::span<const std::uint8_t> frame, bool fromBegain, bool timerRunning);
    std::string sentWrite(std::span<const std::uint8_t> frame);

    std::optional<std::vector<std::uint8_t>> begainPoll_;
    // The poll a tick asked for: its frame, or none for an Address outside 0..255.
    std::optional<std::optional<std::vector<std::uint8_t>>> owedPoll_;
    std::deque<std::vector<std::uint8_t>> writes_;
    std::int64_t timerPolls_ = 0;
    bool commandsDone_ = false;
    // Why the last command clicked had to be refused; empty when it was to go out.
    std::string lastRefusal_;
};

} // namespace tirno::fuzzing
