#pragma once

// The instrument's holding registers as its register map numbers them, written out here on
// their own so that the wire tests do not take them from the code they test.

namespace tirno::testing::registers {

// Written by the panel with function 6.
constexpr int DsHigh = 5;
constexpr int DsLow = 6;
constexpr int BaudCode = 7;
constexpr int Address = 8;
constexpr int Command = 10;
constexpr int FirstCorrection = 11; // six values, 11..16
constexpr int LastWritten = 16;

// The polled block 20..69; pairs carry the high word at the lower number.
constexpr int DisplayValueHigh = 20;
constexpr int AdTotoHigh = 22;
constexpr int AdGainHigh = 24;
constexpr int AdOfftHigh = 26;
constexpr int BaudCodeShown = 28;
constexpr int AddressShown = 29;
constexpr int DsHighShown = 30;
constexpr int DsLowShown = 32;
constexpr int Frequ = 34;
constexpr int Mode = 35;
constexpr int FirstCorrectionShown = 36; // six values, 36..41
constexpr int LinearCorrectionHigh = 42;

} // namespace tirno::testing::registers
