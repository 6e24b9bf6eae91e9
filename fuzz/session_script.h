#pragma once

// The fuzzer's input read as a script for the panel's session: a header that sets up the
// line, then events. Every byte sequence is a script; a byte missing at the end reads as 0,
// and the script ends with its bytes. fuzz/session_seeds.py writes scripts in this form.
//
// Header, 5 bytes: line speed (no line time, 9600, 19200, 115200 or 1200 baud, 8N1), echo
// mode (Auto, On, Off), the Delay text, the Address text (field texts by pick), and the
// instrument's turnaround (0..99 ms, then 100 to 487 ms in 2.5 ms steps: a small instrument
// answers within a few ms, older controllers and slow firmware take hundreds).
//
// Events, an opcode byte (taken modulo 7) and its arguments:
//   0 Wait       ms code: 0..99 ms, then 10 ms steps to 990, then 100 ms steps to 5.5 s
//   1 Answer     shape, piece, gap, extra: bytes from the instrument in pieces, the first
//                once its turnaround after the last request has passed
//   2 Noise      length (1..48), then that many bytes, in one piece
//   3 Click      button (modulo 10), then the field picks the button reads
//   4 Edit       field (bit 0: Address or Delay) and text pick (the other bits)
//   5 Port       change (bits 0..2, modulo 6); bits 3..4: outputs that still succeed before one
//                fails
//   6 BoxUp      the next 1..8 events happen while the next message box is up

#include "link/line/echo_canceller.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace tirno::fuzzing {

struct ScriptLine {
    double characterMs = 0;
    EchoMode echo = EchoMode::Auto;
    std::uint8_t delayPick = 0;
    std::uint8_t addressPick = 0;
    // From the end of a request to the first byte of the instrument's answer.
    int turnaroundMs = 0;
};

struct Wait {
    int ms = 0;
};

// What the instrument hands over: the answer the last request calls for (a poll reply, or
// a write's echo), an exception to it, a poll reply or a write echo whatever was asked.
enum class AnswerKind { Natural, Exception, PollReply, WriteEcho };

struct Answer {
    AnswerKind kind = AnswerKind::Natural;
    int reply = 0;              // which of the poll replies (4)
    bool corrupt = false;       // one bit flipped
    bool truncate = false;      // its last bytes missing
    bool doubled = false;       // twice, back to back
    bool echoFirst = false;     // the last frame sent comes back ahead of it
    std::size_t pieceBytes = 0; // 0: in one piece
    int gapMs = 0;              // between pieces
    std::uint8_t extra = 0;     // where to flip, how much to cut, the exception code
};

struct Noise {
    std::vector<std::uint8_t> bytes;
};

enum class Button {
    Begain,
    CloseOpen,
    Reset,
    TuningClear,
    TuningReset,
    SettingsSave,
    Gather,
    CorrectionSave,
    SaveAll,
    RangeBox,
};

struct Click {
    Button button = Button::Begain;
    // The field texts the button reads (settings: DS_H, DS_L, BAUD, ADD; correction: the
    // six values), or the range box clicked (the first, modulo 5).
    std::array<std::uint8_t, 6> picks{};
};

struct Edit {
    bool address = true; // else Delay
    std::uint8_t pick = 0;
};

enum class PortChange {
    Pull,           // the adapter pulled: its device is gone, the open port fails
    PutBack,        // the device is there again
    Fail,           // the open port fails, the device stays
    FailAnOutput,   // an output after `okOutputs` more fails, as a vanished device's would
    RefuseNextOpen, // the next open is refused (permissions not yet set on a new node)
    RefuseOpens,    // every open is refused until the adapter is next pulled (a node whose
                    // permissions stay wrong), so that the port watch gives up
};

struct PortEvent {
    PortChange change = PortChange::Pull;
    int okOutputs = 0;
};

struct BoxUp {
    int events = 1;
};

using ScriptEvent = std::variant<Wait, Answer, Noise, Click, Edit, PortEvent, BoxUp>;

// One line of the trail printed with a breach, e.g. "Answer natural reply A in 14-byte pieces
// 15 ms apart".
std::string describe(const ScriptEvent& event);

class SessionScript {
public:
    explicit SessionScript(std::span<const std::uint8_t> bytes);

    const ScriptLine& line() const { return line_; }
    bool ended() const { return at_ >= bytes_.size(); }
    ScriptEvent next();

private:
    std::uint8_t byte();
    Answer answer();
    Click click(std::uint8_t code);

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    ScriptLine line_;
};

} // namespace tirno::fuzzing
