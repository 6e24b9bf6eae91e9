#pragma once

#include "protocol/requests.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tirno::sim {

// Cuts the byte stream from the master into request frames. Every request this instrument
// understands is eight bytes long, so a frame is any eight consecutive bytes whose last two
// are the CRC of the first six. Bytes that cannot begin such a frame (line noise, the rest of
// a frame the master gave up on) are skipped one at a time, which resynchronises on the next
// good frame however the garbage and the frames were cut into reads.
class RequestFramer {
public:
    // Appends received bytes and returns every complete frame now found, oldest first. At
    // most seven bytes stay buffered between calls: the start of a frame still arriving.
    std::vector<RequestFrame> feed(std::span<const std::uint8_t> received);

    // The bytes skipped since the last call, oldest first, so that they can be logged.
    std::vector<std::uint8_t> takeSkipped();

private:
    std::vector<std::uint8_t> pending_;
    std::vector<std::uint8_t> skipped_;
};

} // namespace tirno::sim
