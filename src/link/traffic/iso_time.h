#pragma once

#include <QDateTime>
#include <QString>

namespace tirno {

// ISO 8601 local time with milliseconds and the offset from UTC
// ("2026-12-22T08:30:15.123+01:00"): Qt writes a local time without its offset, and a file
// read in another time zone, or across a change to summer time, needs it.
QString isoLocalTime(const QDateTime& time);

} // namespace tirno
