#pragma once

#include "line_settings.h"

#include <QString>

namespace tirno {

// The time one character takes on `settings`: start, data, parity and stop bits at the baud
// rate, in ms.
double characterTimeMs(const LineSettings& settings);

// The time one character takes on the line named by a Settings text ("9600,N,8,1"): start,
// data, parity and stop bits at the baud rate, in ms; 0 for a text that names no line.
double characterTimeMs(const QString& settingsText);

} // namespace tirno
