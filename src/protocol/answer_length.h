#pragma once

// How long the frame answering a request must be, from the request and the first bytes of
// the answer, as a Modbus master frames replies: a function-3 request for n registers is
// answered by 5 + 2n bytes, a function-6 request by its 8-byte echo, and either by a 5-byte
// exception reply when the function code comes back with its top bit set. On a line that
// echoes, the request itself comes back first; it is 8 bytes long and is recognised by its
// first three bytes (a read reply holds its byte count where the request holds 00).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tirno {

inline constexpr std::size_t ExceptionReplyLength = 5;

// The length of the answer `request` calls for when the instrument takes it: 5 + 2n bytes for
// a read of n registers, 8 for a write; 0 for a frame that is no request of ours.
std::size_t answerLength(std::span<const std::uint8_t> request);

// The length of the frame whose first bytes are `head`, arriving after `request` (empty when
// it follows none: the frame then tells its own length by its function code, as a reply
// would). std::nullopt while too few bytes have come to tell, and for a frame whose length
// nothing tells (noise, another function), whose end only silence can show.
std::optional<std::size_t> expectedFrameLength(std::span<const std::uint8_t> request,
                                               std::span<const std::uint8_t> head);

} // namespace tirno
