#include "port_commands.h"

#include "link/ports/device_paths.h"
#include "link/ports/port_assignments.h"
#include "link/ports/serial_port_check.h"
#include "link/ports/serial_port_listing.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <map>
#include <optional>

namespace tirno {
namespace {

void print(FILE* stream, const QString& text) {
    std::fputs(qPrintable(text), stream);
    std::fflush(stream);
}

QString presence(const QString& device) {
    const QString resolved = canonicalDevicePath(device);
    if (!resolved.startsWith(QLatin1Char('/')) || !QFileInfo::exists(resolved)) {
        return QStringLiteral(" (not present now)");
    }
    return resolved == device ? QString() : QStringLiteral(" (now %1)").arg(resolved);
}

// An adapter is stored by its by-id link, so the entry finds it again after a replug
// renumbers it; anything else by its absolute path, which does not depend on the directory
// the panel is started from.
QString deviceToStore(const QString& device, const QString& stableDirectory) {
    const QString absolute = absoluteDevicePath(device);
    if (QFileInfo(absolute).absolutePath() == QDir(stableDirectory).absolutePath()) {
        return absolute;
    }
    const QString stable = stableDevicePath(absolute, stableDirectory);
    return stable.isEmpty() ? absolute : stable;
}

// Why `device` may not be assigned, naming it as typed after --assign: an entry that opened
// nothing would only fail later, at the panel, with a stranger message.
std::optional<QString> assignmentRefusal(int number, const QString& device) {
    const QString absolute = absoluteDevicePath(device);
    std::optional<QString> reason = notASerialPort(absolute);
    if (!reason && !QFileInfo::exists(absolute)) {
        reason = QStringLiteral("%1 does not exist (plug the adapter in first; tirno "
                                "--list-ports shows the serial ports found)")
                     .arg(absolute);
    }
    if (!reason) {
        return std::nullopt;
    }
    return QStringLiteral("--assign %1=%2: %3").arg(number).arg(device, *reason);
}

// Every entry assigned, in the file and by --com, with the device it leads to now: ports
// the system does not list (pseudo-terminals, links) appear only here.
QString assignedEntries(const std::map<int, QString>& stored, const QString& file,
                        const CommandLine& options) {
    QString text;
    if (stored.empty()) {
        text += QStringLiteral("No COM entry is assigned in %1.\n").arg(file);
    } else {
        text += QStringLiteral("Assigned in %1:\n").arg(file);
        for (const auto& [number, device] : stored) {
            text += QStringLiteral("  COM%1=%2%3\n").arg(number).arg(device, presence(device));
        }
    }
    if (!options.comMappings.empty()) {
        text += QStringLiteral("For this run (--com):\n");
        for (const auto& [number, device] : options.comMappings) {
            text += QStringLiteral("  COM%1=%2%3\n").arg(number).arg(device, presence(device));
        }
    }
    return text;
}

// Each entry resolved to the device it opens, so that a by-id link or any other link
// matches the port it leads to.
PortDirectory resolved(const PortDirectory& directory) {
    PortDirectory devices;
    for (int number = 1; number <= PortDirectory::EntryCount; ++number) {
        devices.map(number, canonicalDevicePath(directory.deviceFor(number)));
    }
    return devices;
}

} // namespace

PortDirectory startupPortDirectory(const CommandLine& options, const QString& assignmentsPath,
                                   QStringList& complaints) {
    PortDirectory directory;
    for (const QString& complaint : loadPortAssignments(assignmentsPath, directory)) {
        print(stderr, QStringLiteral("tirno: %1\n").arg(complaint));
        complaints << complaint;
    }
    for (const auto& [number, device] : options.comMappings) {
        directory.map(number, device);
    }
    return directory;
}

int runPortCommands(const CommandLine& options, const QString& assignmentsPath,
                    const QString& stableDirectory) {
    const QString file = QDir::toNativeSeparators(assignmentsPath);
    // Every device is looked at before the file is touched: all are stored, or none.
    for (const auto& [number, device] : options.assignments) {
        if (const auto refusal =
                device.isEmpty() ? std::nullopt : assignmentRefusal(number, device)) {
            print(stderr, QStringLiteral("tirno: %1\n").arg(*refusal));
            return 1;
        }
    }
    for (const auto& [number, device] : options.assignments) {
        QString error;
        const auto assigned = readPortAssignments(assignmentsPath, error);
        if (!assigned) {
            print(stderr, QStringLiteral("tirno: cannot read %1: %2\n").arg(file, error));
            return 1;
        }
        if (device.isEmpty() && !assigned->devices.contains(number)) {
            print(stdout, QStringLiteral("COM%1 has no assignment in %2: nothing removed\n")
                              .arg(number)
                              .arg(file));
            continue;
        }
        const QString stored =
            device.isEmpty() ? QString() : deviceToStore(device, stableDirectory);
        if (!storePortAssignment(assignmentsPath, number, stored, error)) {
            print(stderr, QStringLiteral("tirno: cannot write %1: %2\n").arg(file, error));
            return 1;
        }
        if (stored.isEmpty()) {
            print(stdout, QStringLiteral("COM%1 unassigned in %2\n").arg(number).arg(file));
        } else {
            print(stdout, QStringLiteral("COM%1=%2%3 stored in %4\n")
                              .arg(number)
                              .arg(stored, presence(stored), file));
        }
    }
    if (options.listPorts) {
        QStringList complaints;
        const PortDirectory directory = startupPortDirectory(options, assignmentsPath, complaints);
        print(stdout,
              formatSerialPortListing(availableSerialPorts(stableDirectory), resolved(directory)));
        // A file that cannot be read was named by startupPortDirectory already.
        QString error;
        if (const auto stored = readPortAssignments(assignmentsPath, error)) {
            print(stdout, assignedEntries(stored->devices, file, options));
        }
    }
    return 0;
}

} // namespace tirno
