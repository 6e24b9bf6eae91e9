#pragma once

#include "port_directory.h"

#include <QList>
#include <QString>
#include <optional>

namespace tirno {

// What the system knows of one serial port, as `tirno --list-ports` shows it.
struct SerialPortDescription {
    QString systemLocation; // e.g. /dev/ttyUSB0
    QString stablePath;     // its /dev/serial/by-id link, empty when it has none
    QString description;
    QString manufacturer;
    QString serialNumber;
    std::optional<quint16> vendorId;
    std::optional<quint16> productId;
};

// One block per port: the system location, then one indented line per property ("-" for an
// unknown one, VID:PID as four hex digits each) and the Port list entries that open it. An
// entry opens a port when its device is the port's system location or stable path, as
// text: hand in a directory with resolved devices to match other links too. Says so when
// there is no port.
QString formatSerialPortListing(const QList<SerialPortDescription>& ports,
                                const PortDirectory& directory);

// Every serial port QSerialPortInfo finds, with its link in `stableDirectory`.
QList<SerialPortDescription> availableSerialPorts(const QString& stableDirectory);

} // namespace tirno
