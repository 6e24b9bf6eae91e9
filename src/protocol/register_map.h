#pragma once

// The instrument's holding registers as the panel uses them. The panel reads a setting
// from one register of the polled block and writes it to another register outside it.

#include <array>
#include <cstddef>
#include <cstdint>

namespace tirno {

// The polled block: function 3, registers 20..69.
inline constexpr std::uint16_t ReadBlockFirstRegister = 0x0014;
inline constexpr std::uint16_t ReadBlockRegisterCount = 50;
inline constexpr std::size_t PollReplyLength = 5 + 2 * ReadBlockRegisterCount; // 105
inline constexpr std::size_t ReplyDataOffset = 3;

// Indexes into the polled block (block register k is holding register 20 + k). Pairs hold
// a 32-bit value, the high word at the lower index.
namespace block {
inline constexpr std::size_t DisplayValueHigh = 0;
inline constexpr std::size_t DisplayValueLow = 1;
inline constexpr std::size_t AdTotoHigh = 2;
inline constexpr std::size_t AdTotoLow = 3;
inline constexpr std::size_t AdGainHigh = 4;
inline constexpr std::size_t AdGainLow = 5;
inline constexpr std::size_t AdOfftHigh = 6;
inline constexpr std::size_t AdOfftLow = 7;
inline constexpr std::size_t BaudCode = 8;
inline constexpr std::size_t Address = 9;
inline constexpr std::size_t DsHigh = 10;
inline constexpr std::size_t DsLow = 12;
inline constexpr std::size_t Frequ = 14;
inline constexpr std::size_t Mode = 15;
inline constexpr std::size_t FirstCorrection = 16; // six values, 16..21
inline constexpr std::size_t LinearCorrectionHigh = 22;
inline constexpr std::size_t LinearCorrectionLow = 23;
// The decoder needs registers 0..23, that is reply positions up to 50.
inline constexpr std::size_t DecodedRegisterCount = 24;
} // namespace block

inline constexpr std::size_t CorrectionValueCount = 6;

// Written registers (function 6).
inline constexpr std::uint16_t DsHighRegister = 5;
inline constexpr std::uint16_t DsLowRegister = 6;
inline constexpr std::uint16_t BaudCodeRegister = 7;
inline constexpr std::uint16_t AddressRegister = 8;
// "ONE" upper, "ONE" lower, "TWO" upper, "TWO" lower, "THREE" upper, "THREE" lower.
inline constexpr std::array<std::uint16_t, CorrectionValueCount> CorrectionRegisters{11, 12, 13,
                                                                                     14, 15, 16};

// The instrument acts on a code written to this register.
inline constexpr std::uint16_t CommandRegister = 10;
inline constexpr std::uint16_t TuningClear = 11;
inline constexpr std::uint16_t TuningReset = 12;
// Gather codes for the correction ranges 1..5: Gather[range - 1].
inline constexpr std::array<std::uint16_t, 5> Gather{40, 41, 42, 43, 44};
inline constexpr std::uint16_t Store = 66;

// Baud-rate codes 1..5 of the instrument's BAUD setting.
inline constexpr std::array<int, 5> BaudRateByCode{2400, 4800, 9600, 19200, 38400};

// The mode word's status bits 0..7, one per flag box.
inline constexpr std::size_t ModeFlagCount = 8;

} // namespace tirno
