#pragma once

// How long the search waits at each address, worked out from the line: a request that gets
// nothing back costs the request's own line time and the time a fast instrument and the
// adapter may take before the first byte of an answer, never the whole reply's time (the
// line's own rule, LineTimes::firstByteDueMs); an answer that has begun is waited for until
// it has ended.

#include "link/line/line_settings.h"
#include "search_plan.h"

#include <vector>

namespace tirno {

// From a request's first byte: by then the first byte of a fast instrument's answer has
// arrived, or none is coming.
int firstByteDueMs(const LineSettings& settings);

// One setting where nothing comes back at any of `addresses` addresses, and the whole plan
// so.
qint64 silentSettingMs(const LineSettings& settings, std::size_t addresses = SearchAddressCount);
qint64 silentPlanMs(const std::vector<LineSettings>& plan,
                    std::size_t addresses = SearchAddressCount);

} // namespace tirno
