#include "search_timing.h"

#include "link/line/line_time.h"
#include "protocol/register_map.h"
#include "search_plan.h"

#include <algorithm>
#include <cmath>

namespace tirno {
namespace {

constexpr double RequestCharacters = 8;
// A reply's bytes and a little slack for a sender that leaves gaps between characters.
constexpr double ReplyCharacters = PollReplyLength + 4;
constexpr double SilenceCharacters = 3.5;
constexpr double ShortestGapMs = 2;

} // namespace

double firstByteDueMs(const LineSettings& settings) {
    return RequestCharacters * characterTimeMs(settings) + SearchTurnaroundMs +
           SearchAdapterLatencyMs;
}

double replyDueMs(const LineSettings& settings) {
    return firstByteDueMs(settings) + ReplyCharacters * characterTimeMs(settings);
}

double interFrameGapMs(const LineSettings& settings) {
    return std::max(ShortestGapMs, SilenceCharacters * characterTimeMs(settings));
}

// The search's timer counts whole milliseconds, rounded up.
double silentSettingMs(const LineSettings& settings, std::size_t addresses) {
    return static_cast<double>(addresses) * std::ceil(firstByteDueMs(settings));
}

double silentPlanMs(const std::vector<LineSettings>& plan, std::size_t addresses) {
    double total = 0;
    for (const LineSettings& settings : plan) {
        total += silentSettingMs(settings, addresses);
    }
    return total;
}

double noisyPlanMs(const std::vector<LineSettings>& plan) {
    double total = 0;
    for (const LineSettings& settings : plan) {
        total += SearchAddressCount *
                 (std::ceil(replyDueMs(settings)) + std::ceil(interFrameGapMs(settings)));
    }
    return total;
}

} // namespace tirno
