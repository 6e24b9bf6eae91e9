#pragma once

// How long the search waits at each address, worked out from the line: a request that gets
// nothing back costs the request's own line time and the time the instrument and the
// adapter may take before the first byte of an answer, never the whole reply's time; an
// answer that has begun is waited for until it can have ended.

#include "link/line/line_settings.h"
#include "search_plan.h"

#include <vector>

namespace tirno {

// The instrument's time from the end of a request to the first byte of its answer. Small
// instruments of this kind answer within a few milliseconds.
inline constexpr double SearchTurnaroundMs = 20;
// What a USB adapter adds before it hands bytes over: its latency timer, 16 ms by default
// on common adapters.
inline constexpr double SearchAdapterLatencyMs = 16;

// From the request's first byte: by then the first byte of an answer has arrived, or none
// is coming.
double firstByteDueMs(const LineSettings& settings);
// From the request's first byte: by then a whole poll reply has arrived.
double replyDueMs(const LineSettings& settings);
// The silence kept after an answer before the next request: the 3.5 characters an RTU
// instrument frames by, at least 2 ms.
double interFrameGapMs(const LineSettings& settings);

// One setting where nothing comes back at any of `addresses` addresses, and the whole plan
// so.
double silentSettingMs(const LineSettings& settings, std::size_t addresses = SearchAddressCount);
double silentPlanMs(const std::vector<LineSettings>& plan,
                    std::size_t addresses = SearchAddressCount);
// The whole plan on a line where bytes come back at every address (noise, or an instrument
// at another setting that garbles): every address waits for a whole reply.
double noisyPlanMs(const std::vector<LineSettings>& plan);

} // namespace tirno
