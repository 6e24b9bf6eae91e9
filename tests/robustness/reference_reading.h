#pragma once

#include "sim_traffic.h"

#include <string>

namespace tirno::robustness {

// Whether `input` is a poll reply by the instrument's own rule, checked here without the
// panel's code: function code 3 at position 1 and, over the rest, the CRC computed bit by
// bit as the instrument's manual describes it.
bool passesReplyTestByHand(const Bytes& input);

// Three of the fields a reply fills, worked out by hand from its registers: the display
// value (registers 0 and 1, the sign rule, tenths), AD_TOTO (registers 2 and 3) and frequ
// (register 14). Enough to tell one reply's readings from another's.
struct ExpectedReading {
    std::string displayValue;
    std::string adTotal;
    std::string frequ;
    friend bool operator==(const ExpectedReading&, const ExpectedReading&) = default;
};

ExpectedReading expectedReadingOf(const Bytes& reply);

} // namespace tirno::robustness
