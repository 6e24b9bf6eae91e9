#pragma once

// One event on the serial line as the frame trace and the traffic monitor show it: a frame
// sent or received with its verdict, an echo dropped, the port opening, closing or failing,
// and the panel's own notes on the line (an echoing line found, a poll without reply, a
// poll held back because the line was still busy, a new verdict on the line).

#include "protocol/frame_verdict.h"
#include "protocol/input_verdict.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

namespace tirno {

enum class TrafficKind {
    Opened,       // text: "DEVICE SETTINGS"
    OpenFailed,   // text: "DEVICE SETTINGS: reason"
    Closed,       // text: the device
    Sent,         // bytes: the frame
    SendFailed,   // bytes: the frame; text: the reason
    Received,     // bytes: the input; verdict: what the panel makes of it
    Echo,         // bytes: a frame sent that came back and was dropped
    PortLost,     // text: "DEVICE: reason"
    Overflow,     // the receive buffer was full: bytes were dropped
    EchoFound,    // text: why the line is known to echo
    NoReply,      // text: which poll got no valid input
    PollDelayed,  // text: how long and why
    Discarded,    // bytes: one frame thrown away unjudged; frame: what it was
    WriteRefused, // text: which writes of a command the instrument refused, and why
    Line,         // text: the new verdict on the line, what it means and what to try
    Turnaround,   // text: how long the instrument takes to begin its answer; ms: that time
};

struct TrafficEvent {
    TrafficKind kind;
    // In UTC: taking the local time costs a time-zone lookup per frame when TZ is unset, so
    // an observer converts only what it prints.
    QDateTime time;
    std::vector<std::uint8_t> bytes;
    InputVerdict verdict;
    QString text;
    FrameVerdict frame;
    // Turnaround: the instrument's time from a request's end to its answer.
    int ms = 0;
};

class TrafficObserver {
public:
    virtual ~TrafficObserver() = default;
    virtual void observe(const TrafficEvent& event) = 0;
};

} // namespace tirno
