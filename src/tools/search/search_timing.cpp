#include "search_timing.h"

#include "link/line/character_time.h"
#include "link/line/line_times.h"
#include "search_plan.h"

namespace tirno {
namespace {

constexpr std::size_t RequestBytes = 8;

} // namespace

int firstByteDueMs(const LineSettings& settings, int networkMs) {
    return LineTimes(characterTimeMs(settings))
        .firstByteDueMs(RequestBytes, LineTimes::FastTurnaroundMs + networkMs);
}

qint64 silentSettingMs(const LineSettings& settings, std::size_t addresses, int networkMs) {
    return static_cast<qint64>(addresses) * firstByteDueMs(settings, networkMs);
}

qint64 silentPlanMs(const std::vector<LineSettings>& plan, std::size_t addresses, int networkMs) {
    qint64 total = 0;
    for (const LineSettings& settings : plan) {
        total += silentSettingMs(settings, addresses, networkMs);
    }
    return total;
}

} // namespace tirno
