#include "mbap_frame.h"

#include "crc16.h"

namespace tirno {
namespace {

constexpr std::size_t RtuAddressAndCrcBytes = 3;
// The unit id and a function code at the least.
constexpr std::uint16_t ShortestLength = 2;

std::uint16_t word(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

void appendWord(std::vector<std::uint8_t>& bytes, std::size_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

} // namespace

std::optional<std::vector<std::uint8_t>> mbapFromRtu(std::span<const std::uint8_t> rtu,
                                                     std::uint16_t transaction) {
    if (rtu.size() < RtuAddressAndCrcBytes + 1) {
        return std::nullopt;
    }
    const auto pdu = rtu.subspan(1, rtu.size() - RtuAddressAndCrcBytes);
    std::vector<std::uint8_t> unit;
    unit.reserve(MbapHeaderBytes + pdu.size());
    appendWord(unit, transaction);
    appendWord(unit, 0);
    appendWord(unit, pdu.size() + 1);
    unit.push_back(rtu[0]);
    unit.insert(unit.end(), pdu.begin(), pdu.end());
    return unit;
}

std::optional<MbapHeader> readMbapHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < MbapHeaderBytes) {
        return std::nullopt;
    }
    return MbapHeader{word(bytes, 0), word(bytes, 2), word(bytes, 4), bytes[6]};
}

std::string mbapHeaderProblem(std::span<const std::uint8_t> bytes) {
    const auto header = readMbapHeader(bytes);
    if (!header) {
        return {};
    }
    if (header->protocol != 0) {
        return "protocol id " + std::to_string(header->protocol) + " is not Modbus (0)";
    }
    if (header->length < ShortestLength || header->length > MbapLongestLength) {
        return "length " + std::to_string(header->length) + " is outside 2 to " +
               std::to_string(MbapLongestLength);
    }
    return {};
}

std::optional<std::size_t> mbapUnitLength(std::span<const std::uint8_t> bytes) {
    const auto header = readMbapHeader(bytes);
    if (!header || !mbapHeaderProblem(bytes).empty()) {
        return std::nullopt;
    }
    // The length field counts from the unit id, the header's last byte.
    return MbapHeaderBytes - 1 + header->length;
}

std::vector<std::uint8_t> rtuFromMbap(std::span<const std::uint8_t> unit) {
    std::vector<std::uint8_t> rtu;
    rtu.reserve(unit.size() - MbapHeaderBytes + RtuAddressAndCrcBytes);
    rtu.push_back(unit[MbapHeaderBytes - 1]);
    rtu.insert(rtu.end(), unit.begin() + MbapHeaderBytes, unit.end());
    const Crc16 crc = crc16(rtu, static_cast<std::int16_t>(rtu.size()));
    rtu.push_back(crc.low);
    rtu.push_back(crc.high);
    return rtu;
}

} // namespace tirno
