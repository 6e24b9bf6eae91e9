#pragma once

#include "soak_run.h"

#include <QStringList>
#include <cstdio>

namespace tirno::soak {

// Growth of the resident set from the end of the warm-up to the end that still counts as
// flat: allocator noise, not a leak. A leak of one byte per poll would exceed it.
inline constexpr std::int64_t FlatGrowthKiB = 1024;

// Prints the run as tables to `out`: the checkpoints, then the totals and the verdict on
// memory. Returns whether the resident set stayed flat.
bool printReport(std::FILE* out, const SoakRun& run, const QStringList& messages);

} // namespace tirno::soak
