/*
 * Turns a CRC-checked eight-byte request into the bytes of its answer, or into nothing when the
 * request is for another address. The address is tested first, then the function code chooses
 * between a register read, a register write and a refusal. Values and refusals come from the
 * instrument; this code checks only the read count and lays out the bytes. Every reply built here
 * gets its CRC last, since the CRC covers all the bytes before it.
 */
#include "modbus_slave.h"

#include "protocol/crc16.h"

namespace tirno::sim {
namespace {

// Modbus sends 16-bit fields high byte first: 0x01 0x2C at `high` and `high + 1` gives 300.
std::uint16_t fieldAt(const RequestFrame& request, std::size_t high) {
    return static_cast<std::uint16_t>(request[high] << 8 | request[high + 1]);
}

std::vector<std::uint8_t> buildReadReply(std::uint8_t address,
                                         const std::vector<std::uint16_t>& values) {
    // The count is in bytes, not registers; the limit of 125 registers keeps it at 250 or less, so
    // it fits its single byte.
    std::vector<std::uint8_t> reply{address, ReadHoldingRegisters,
                                    static_cast<std::uint8_t>(2 * values.size())};
    for (const std::uint16_t value : values) {
        reply.push_back(static_cast<std::uint8_t>(value >> 8));
        reply.push_back(static_cast<std::uint8_t>(value & 0xFFU));
    }
    appendCrc(reply);
    return reply;
}

} // namespace

void appendCrc(std::vector<std::uint8_t>& frame) {
    const Crc16 crc = crc16(frame, static_cast<std::int16_t>(frame.size()));
    // Unlike the register fields, the CRC goes out low byte first.
    frame.push_back(crc.low);
    frame.push_back(crc.high);
}

std::vector<std::uint8_t> buildExceptionReply(std::uint8_t address, std::uint8_t function,
                                              ExceptionCode code) {
    // The set top bit tells the master that this is a refusal: function 3 comes back as 0x83 and
    // function 6 as 0x86.
    std::vector<std::uint8_t> reply{address, static_cast<std::uint8_t>(function | ExceptionBit),
                                    static_cast<std::uint8_t>(code)};
    appendCrc(reply);
    return reply;
}

std::optional<SlaveAnswer> ModbusSlave::answer(const RequestFrame& request,
                                               SimClock::time_point now) {
    const std::uint8_t address = request[0];
    if (address != instrument_.address() && !(address == CommonAddress && answersCommonAddress_)) {
        return std::nullopt;
    }
    const std::uint8_t function = request[1];
    const std::uint16_t first = fieldAt(request, 2);
    const std::uint16_t second = fieldAt(request, 4);

    if (function == ReadHoldingRegisters) {
        // Marked as a read before any check, so exception replies to function 3 count as read
        // answers too.
        SlaveAnswer answer{{}, true};
        // Checked before the instrument is asked, so that it sees only counts from 1 to 125.
        if (second == 0 || second > MaxReadCount) {
            answer.bytes = buildExceptionReply(address, function, ExceptionCode::IllegalDataValue);
            return answer;
        }
        const auto result = instrument_.read(first, second, now);
        if (const auto* values = std::get_if<std::vector<std::uint16_t>>(&result)) {
            answer.bytes = buildReadReply(address, *values);
        } else {
            answer.bytes = buildExceptionReply(address, function, std::get<ExceptionCode>(result));
        }
        return answer;
    }
    if (function == WriteSingleRegister) {
        // The echo goes to the address the request came to, even when it stored a new one.
        if (const auto refused = instrument_.write(first, second, now)) {
            return SlaveAnswer{buildExceptionReply(address, function, *refused), false};
        }
        // The echo is the whole request, and its CRC already matches those bytes, so none is
        // appended.
        return SlaveAnswer{{request.begin(), request.end()}, false};
    }
    return SlaveAnswer{buildExceptionReply(address, function, ExceptionCode::IllegalFunction),
                       false};
}

} // namespace tirno::sim
