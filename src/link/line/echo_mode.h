#pragma once

namespace tirno {

// Whether the line hears its own transmitter, as many 2-wire RS-485 adapters do.
enum class EchoMode {
    Off,  // never: every byte received is the instrument's
    On,   // always: each frame sent comes back ahead of the answer
    Auto, // found from the polls: a poll reply never begins with the poll request, so a
          // poll request arriving whole at the head of the received bytes proves an echo
};

} // namespace tirno
