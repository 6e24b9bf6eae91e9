#pragma once

namespace tirno {

// How "Begain" configures the facility.
inline constexpr int InputLenBytes = 200;
inline constexpr int ReceiveThresholdBytes = 105; // one complete poll reply
inline constexpr int InBufferBytes = 1024;
inline constexpr int OutBufferBytes = 1024;
inline constexpr int FirstPollIntervalMs = 1000;

} // namespace tirno
