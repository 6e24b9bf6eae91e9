#pragma once

#include "command_line.h"
#include "link/ports/port_directory.h"

#include <QString>
#include <QStringList>

namespace tirno {

// The Port list's devices for this run: the defaults, then the assignments stored in the
// file at `assignmentsPath`, then --com. Each line of the file that cannot be used is
// reported on standard error and skipped; the complaints are also added to `complaints`, for
// the panel's window.
PortDirectory startupPortDirectory(const CommandLine& options, const QString& assignmentsPath,
                                   QStringList& complaints);

// Carries out --assign, --unassign (in the file at `assignmentsPath`) and then --list-ports,
// printing what was stored and the ports; the exit code (0, or 1 when the file could not be
// written). A device assigned is stored by its link in `stableDirectory` when it has one.
int runPortCommands(const CommandLine& options, const QString& assignmentsPath,
                    const QString& stableDirectory);

} // namespace tirno
