#pragma once

#include "line_verdict.h"
#include "traffic_event.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace tirno {

// The verdict on the line, kept from the traffic the panel already sees: it sends nothing
// of its own. Each poll sent opens a poll; what comes back until the next poll (or until
// the panel notes that the poll got no reply) is that poll's outcome. The verdict is drawn
// from the last WindowPolls polls:
//   - a valid reply among the last RecentPolls polls: answering, or another address when
//     the newest valid reply carries another address byte than the one polled; so a lost
//     reply or two do not make a bad line, and one valid reply makes a good one again. An
//     instrument answering at its address whose turnaround (as the panel notes it) is
//     longer than a fast instrument's seen through an adapter answers late;
//   - otherwise, once RecentPolls polls have ended since the port opened, what the failed
//     polls saw, the strongest sign first: an exception reply (refused), other bytes
//     (garbled), the panel's own requests only (echo only), nothing (silent). A reply
//     that comes later than the next poll then still counts for the line.
// A poll whose reply was lost behind the answer to a write, as the instrument's protocol
// has it, says nothing about the line and is left out. Opening, closing or losing the port
// starts afresh, with no verdict.
class LineCheck {
public:
    static constexpr std::size_t WindowPolls = 5;
    static constexpr std::size_t RecentPolls = 3;

    // Takes one event; true when the verdict changed.
    bool observe(const TrafficEvent& event);
    const LineVerdict& verdict() const { return verdict_; }

private:
    // Ordered by strength: a poll keeps the strongest sign it saw.
    enum class Outcome { Nothing, Echo, Garbled, LostBehindWrite, Refused, Valid };
    struct Poll {
        std::vector<std::uint8_t> request;
        Outcome outcome = Outcome::Nothing;
        std::uint8_t exceptionCode = 0;
        std::uint8_t replyAddress = 0;
    };

    void sent(const std::vector<std::uint8_t>& frame);
    void received(const TrafficEvent& event);
    void discarded(const TrafficEvent& event);
    // The open poll saw `outcome`; a stronger sign than the one it holds replaces it.
    void saw(Outcome outcome, std::uint8_t exceptionCode = 0, std::uint8_t replyAddress = 0);
    void conclude();
    void restart();
    LineVerdict judgeWindow() const;

    std::optional<Poll> open_;
    // The writes sent since the open poll: their answers are not the poll's business.
    std::vector<std::vector<std::uint8_t>> writes_;
    std::deque<Poll> window_;
    LineVerdict verdict_;
    int turnaroundMs_ = 0;
};

} // namespace tirno
