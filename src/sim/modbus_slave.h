#pragma once

#include "instrument.h"
#include "protocol/requests.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tirno::sim {

// One answer ready for the line.
struct SlaveAnswer {
    std::vector<std::uint8_t> bytes;
    bool answersRead = false; // a function-3 request: the only answers the fault modes touch
};

// The address every instrument of this kind answers besides its own.
inline constexpr std::uint8_t CommonAddress = 255;

// A Modbus function code with the exception bit set, as exception replies carry it.
inline constexpr std::uint8_t ExceptionBit = 0x80;

// The most registers one function-3 request may ask for, by the Modbus standard.
inline constexpr std::uint16_t MaxReadCount = 125;

// The Modbus RTU side of the instrument: answers CRC-checked request frames addressed to
// the instrument's own address or (unless told not to) to 255, in the standard layouts.
// Replies carry the address the request was sent to.
class ModbusSlave {
public:
    ModbusSlave(Instrument& instrument, bool answersCommonAddress)
        : instrument_(instrument), answersCommonAddress_(answersCommonAddress) {}

    // The answer to `request` at `now`: the read reply, the write echo or an exception
    // reply (IllegalFunction for a function other than 3 and 6, IllegalDataValue for a read
    // of 0 or more than 125 registers, and what the instrument refuses). std::nullopt when
    // the request is for another address (or for 255 when that is not answered).
    std::optional<SlaveAnswer> answer(const RequestFrame& request, SimClock::time_point now);

private:
    Instrument& instrument_;
    bool answersCommonAddress_;
};

// The five-byte exception reply of `address` to `function` with `code`.
std::vector<std::uint8_t> buildExceptionReply(std::uint8_t address, std::uint8_t function,
                                              ExceptionCode code);

// Puts the CRC of all of `frame` after it.
void appendCrc(std::vector<std::uint8_t>& frame);

} // namespace tirno::sim
