#pragma once

#include <QLineEdit>
#include <QLocale>

namespace tirno {

// The date-and-time form the Time field shows: the locale's own short form when it fits the
// field, else the nearest shorter one that does (the locale's short date with the time to
// the second, then to the minute, then ISO digits). The C locale's short form, for one,
// names the month and adds seconds, which the field's 153 pixels cannot hold.
QString timeFormatThatFits(const QLineEdit& field, const QLocale& locale);

} // namespace tirno
