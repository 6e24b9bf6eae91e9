#pragma once

#include "line_format.h"
#include "transmit_plan.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tirno::sim {

// What a receiver set to `receiver`'s frame takes from `bytes` sent back to back in
// `sender`'s frame at the same speed. The receiver is taken to keep its own character length
// from the first start bit on: it cuts the sender's continuous bit stream (start bit, data
// bits low first, parity bit, stop bits, the next start bit at once) into characters of its
// own length and takes each one's data bits, ignoring what its parity and stop bits hold; a
// character cut short by the end of the stream is completed with idle (1) bits. So the first
// byte arrives whole (where the data bits agree) and every later one is shifted by the
// accumulated difference in character length. A real UART that hunts for each start bit
// would read 2 stop bits as 1 without a fault; this one garbles every framing difference, so
// that a panel's handling of a wrong setting can be tested with any of them.
std::vector<std::uint8_t> resampled(std::span<const std::uint8_t> bytes, const LineFormat& sender,
                                    const LineFormat& receiver);

// `plan` as the panel's receiver takes it when the instrument sends in `sender`'s frame and
// the panel expects `receiver`'s at the same speed: each piece resampled on its own (a pause
// lets the receiver find the next start bit). Where that would leave the answer a frame that
// passes the CRC (frames of one length with the same data bits, as 8E1 against 8N2, arrive
// intact), its last byte is inverted: a framing difference never lets an answer through.
TransmitPlan garbledByFraming(const TransmitPlan& plan, const LineFormat& sender,
                              const LineFormat& receiver);

} // namespace tirno::sim
