#include "port_commands.h"

#include "link/device_paths.h"
#include "link/port_assignments.h"
#include "link/serial_port_listing.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace tirno {
namespace {

void print(FILE* stream, const QString& text) {
    std::fputs(qPrintable(text), stream);
    std::fflush(stream);
}

// An adapter is stored by its by-id link, so the entry finds it again after a replug
// renumbers it.
QString deviceToStore(const QString& device, const QString& stableDirectory) {
    if (QFileInfo(device).absolutePath() == QDir(stableDirectory).absolutePath()) {
        return device;
    }
    const QString stable = stableDevicePath(device, stableDirectory);
    return stable.isEmpty() ? device : stable;
}

QString presence(const QString& device) {
    const QString resolved = canonicalDevicePath(device);
    if (!resolved.startsWith(QLatin1Char('/')) || !QFileInfo::exists(resolved)) {
        return QStringLiteral(" (not present now)");
    }
    return resolved == device ? QString() : QStringLiteral(" (now %1)").arg(resolved);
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

PortDirectory startupPortDirectory(const CommandLine& options, const QString& assignmentsPath) {
    PortDirectory directory;
    for (const QString& complaint : loadPortAssignments(assignmentsPath, directory)) {
        print(stderr, QStringLiteral("tirno: %1\n").arg(complaint));
    }
    for (const auto& [number, device] : options.comMappings) {
        directory.map(number, device);
    }
    return directory;
}

int runPortCommands(const CommandLine& options, const QString& assignmentsPath,
                    const QString& stableDirectory) {
    const QString file = QDir::toNativeSeparators(assignmentsPath);
    for (const auto& [number, device] : options.assignments) {
        const QString stored =
            device.isEmpty() ? QString() : deviceToStore(device, stableDirectory);
        QString error;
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
        const PortDirectory directory = startupPortDirectory(options, assignmentsPath);
        print(stdout,
              formatSerialPortListing(availableSerialPorts(stableDirectory), resolved(directory)));
    }
    return 0;
}

} // namespace tirno
