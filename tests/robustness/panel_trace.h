#pragma once

#include "sim_traffic.h"

#include <QString>
#include <string>
#include <vector>

namespace tirno::robustness {

// One input the panel took from the port, with the verdict the trace printed for it.
struct TracedInput {
    Bytes bytes;
    bool accepted = false;
    std::string verdict; // "accepted", "rejected: CRC", ...
};

// The lines of `tirno --trace` read back: what the panel sent, what it took in and what
// went wrong with the port. Reads a growing text a line at a time, so that a check after
// every event costs only the new lines.
class PanelTrace {
public:
    explicit PanelTrace(const QString& text) : text_(text) {}

    // Takes in the lines completed since the last call.
    void update();

    const std::vector<Bytes>& sent() const { return sent_; }
    const std::vector<TracedInput>& inputs() const { return inputs_; }
    int acceptedCount() const { return accepted_; }
    const TracedInput* lastAccepted() const;
    // Frames the port refused ("TX FAILED").
    int failedSends() const { return failedSends_; }
    // The texts of the ERROR lines, e.g. "port lost /dev/pts/3: The device hung up".
    const std::vector<std::string>& errors() const { return errors_; }
    int errorsStartingWith(const std::string& prefix) const;

private:
    void take(const QString& line);

    const QString& text_;
    qsizetype read_ = 0;
    std::vector<Bytes> sent_;
    std::vector<TracedInput> inputs_;
    int accepted_ = 0;
    int lastAcceptedIndex_ = -1;
    int failedSends_ = 0;
    std::vector<std::string> errors_;
};

// Clean replies lost behind a short answer that waited ahead of them below the receive
// threshold (an exception, half a reply): rejected inputs of exactly that answer's length
// plus a reply, with a whole reply by hand in their tail.
int repliesLostBehindShortAnswers(const PanelTrace& trace, std::size_t shortAnswerLength);

} // namespace tirno::robustness
