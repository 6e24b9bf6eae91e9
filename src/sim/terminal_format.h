#pragma once

#include "line_format.h"

#include <optional>

namespace tirno::sim {

// The line format a terminal device is set to, whoever set it: on a pseudo-terminal the
// panel's settings, which the kernel keeps (speed, parity, data and stop bits) although it
// clocks no bits. std::nullopt when `fd` is no terminal or its settings cannot be read.
std::optional<LineFormat> readTerminalFormat(int fd);

} // namespace tirno::sim
