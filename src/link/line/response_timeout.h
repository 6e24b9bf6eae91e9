#pragma once

#include <QString>
#include <optional>

namespace tirno {

// A response time-out as the technician types it (--timeout, the find window's field): whole
// milliseconds within the range LineTimes allows, blanks around them ignored; nullopt for
// anything else.
std::optional<int> responseTimeoutFromText(const QString& text);

} // namespace tirno
