#pragma once

#include "port_directory.h"

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace tirno {

// The COM entries a technician assigned to adapters once, as an operating system keeps COM
// numbers: a text file of lines "COMN=DEVICE" (N is 1 to 6). Blank lines and lines starting
// with '#' are ignored; when an entry appears twice the later line counts.

struct PortAssignmentProblem {
    int line; // 1-based
    QString text;
};

struct PortAssignments {
    std::map<int, QString> devices; // entry number -> device
    std::vector<PortAssignmentProblem> problems;
};

PortAssignments parsePortAssignments(const QString& text);

// `text` with entry `number` assigned to `device`: the entry's first line is replaced and any
// later ones dropped, or a line is appended; every other line is kept as it was. An empty
// `device` removes the entry's lines.
QString withPortAssignment(const QString& text, int number, const QString& device);

// $XDG_CONFIG_HOME/tirno/ports.conf, or ~/.config/tirno/ports.conf when XDG_CONFIG_HOME is
// unset, empty or a relative path.
QString portAssignmentsPath();

// The entries assigned in the file at `path`; a missing file assigns none. Nothing, with
// `error` saying why, when the file cannot be read.
std::optional<PortAssignments> readPortAssignments(const QString& path, QString& error);

// Maps every entry assigned in the file at `path` in `directory`. A missing file assigns
// nothing. Returns one complaint per line that could not be used, naming the file and the
// line, or one for a file that cannot be read; the usable lines are applied all the same.
QStringList loadPortAssignments(const QString& path, PortDirectory& directory);

// Assigns (or, with an empty `device`, removes) entry `number` in the file at `path`,
// creating the file and its directory as needed; the file is replaced in one step. False,
// with `error` saying why, when it could not be read or written.
bool storePortAssignment(const QString& path, int number, const QString& device, QString& error);

} // namespace tirno
