#pragma once

// Modbus TCP's application data unit, as a Modbus TCP gateway takes a request and gives its
// answer: the MBAP header (transaction id, protocol id 0, the count of the bytes that
// follow, unit id) and the PDU, the function code and its data, with no CRC: TCP checks the
// bytes. The panel's RTU frames and these units carry the same PDU, so a request is turned
// into a unit and an answer back into the RTU frame the panel judges, with its CRC computed
// afresh, and the reply test and the decoding apply to the same reply on every line.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tirno {

inline constexpr std::size_t MbapHeaderBytes = 7;
// The length field counts the unit id and the PDU; a PDU holds at most 253 bytes.
inline constexpr std::size_t MbapLongestLength = 254;

struct MbapHeader {
    std::uint16_t transaction = 0;
    std::uint16_t protocol = 0;
    std::uint16_t length = 0; // the bytes after the length field: the unit id and the PDU
    std::uint8_t unit = 0;
};

// The unit that carries the RTU frame `rtu` (address, PDU, CRC) as transaction
// `transaction`: unit id = the RTU address, the PDU without the CRC. Nothing for a frame
// too short to hold an address, a function code and a CRC. The CRC is not checked: the
// frames handed over are the panel's own.
std::optional<std::vector<std::uint8_t>> mbapFromRtu(std::span<const std::uint8_t> rtu,
                                                     std::uint16_t transaction);

// The header at the start of `bytes`, when all seven of its bytes are there.
std::optional<MbapHeader> readMbapHeader(std::span<const std::uint8_t> bytes);

// How many bytes the unit at the start of `bytes` takes in all, once its header is there;
// nothing before that, or when the header cannot start a Modbus TCP unit (a protocol id
// other than 0, a length of 0 or 1, or one beyond MbapLongestLength): the stream is then
// no Modbus TCP, and nothing after it can be framed.
std::optional<std::size_t> mbapUnitLength(std::span<const std::uint8_t> bytes);
// Why the header at the start of `bytes` cannot start a unit, for the trace; empty when it
// can (or is not whole yet).
std::string mbapHeaderProblem(std::span<const std::uint8_t> bytes);

// The RTU frame of the whole unit `unit`: the unit id as the address, the PDU, and its CRC.
std::vector<std::uint8_t> rtuFromMbap(std::span<const std::uint8_t> unit);

} // namespace tirno
