#pragma once

// What the line to the instrument looks like from the last few polls, in the words a
// technician acts on: who answers, what comes back instead of a reply, and what to try.

#include <QString>
#include <cstdint>

namespace tirno {

enum class LineState {
    Unknown,        // no poll has ended since the port opened
    Answering,      // valid replies carrying the address polled
    Late,           // answering, but slower to begin an answer than a fast instrument
    AnotherAddress, // valid replies carrying another address byte than the one polled
    Refused,        // the instrument answers the read with an exception
    Garbled,        // bytes come back, but no valid reply
    EchoOnly,       // only the panel's own requests come back
    Silent,         // nothing comes back at all
};

struct LineVerdict {
    LineState state = LineState::Unknown;
    // Refused: the exception code of the newest refusal.
    std::uint8_t exceptionCode = 0;
    // AnotherAddress: the address polled and the one the newest valid reply carries.
    std::uint8_t polledAddress = 0;
    std::uint8_t replyAddress = 0;
    // Late: the instrument's time from a request's end to its answer.
    int turnaroundMs = 0;

    friend bool operator==(const LineVerdict&, const LineVerdict&) = default;
};

// The verdict in a few words, for a window title, in the panel's language: "silent", "echo
// only", "garbled", "refused (illegal data address)", "another address (7)", "answers late
// (150 ms)"; empty while unknown.
QString lineVerdictName(const LineVerdict& verdict);

// The verdict, what it means and what to try, in one line, as the trace has it whatever the
// panel's language (the traffic monitor shows the trace's line), e.g. "garbled: bytes come back
// but no valid reply: the speed or parity may differ from the instrument's; ...".
QString lineVerdictText(const LineVerdict& verdict);

} // namespace tirno
