#include "search_timing.h"

#include "link/line/character_time.h"
#include "link/line/line_times.h"
#include "search_plan.h"

namespace tirno {
namespace {

constexpr std::size_t RequestBytes = 8;

} // namespace

int firstByteDueMs(const LineSettings& settings) {
    return LineTimes(characterTimeMs(settings))
        .firstByteDueMs(RequestBytes, LineTimes::FastTurnaroundMs);
}

qint64 silentSettingMs(const LineSettings& settings, std::size_t addresses) {
    return static_cast<qint64>(addresses) * firstByteDueMs(settings);
}

qint64 silentPlanMs(const std::vector<LineSettings>& plan, std::size_t addresses) {
    qint64 total = 0;
    for (const LineSettings& settings : plan) {
        total += silentSettingMs(settings, addresses);
    }
    return total;
}

} // namespace tirno
