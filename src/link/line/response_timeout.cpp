#include "response_timeout.h"

#include "line_times.h"

namespace tirno {

std::optional<int> responseTimeoutFromText(const QString& text) {
    bool isNumber = false;
    const QString trimmed = text.trimmed();
    const int ms = trimmed.toInt(&isNumber);
    const bool digitsOnly = !trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char('+')) &&
                            !trimmed.startsWith(QLatin1Char('-'));
    if (!isNumber || !digitsOnly || ms < LineTimes::ShortestResponseTimeoutMs ||
        ms > LineTimes::LongestResponseTimeoutMs) {
        return std::nullopt;
    }
    return ms;
}

} // namespace tirno
