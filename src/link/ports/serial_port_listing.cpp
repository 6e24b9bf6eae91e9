#include "serial_port_listing.h"

#include "device_paths.h"

#include <QSerialPortInfo>
#include <QStringList>

namespace tirno {
namespace {

QString orDash(const QString& text) {
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString hex4(std::optional<quint16> id) {
    return id ? QStringLiteral("%1").arg(*id, 4, 16, QLatin1Char('0')) : QStringLiteral("-");
}

QString entriesOpening(const SerialPortDescription& port, const PortDirectory& directory) {
    QStringList entries;
    for (int number = 1; number <= PortDirectory::EntryCount; ++number) {
        const QString device = directory.deviceFor(number);
        if (device == port.systemLocation ||
            (!port.stablePath.isEmpty() && device == port.stablePath)) {
            entries << QStringLiteral("COM%1").arg(number);
        }
    }
    return entries.isEmpty() ? QStringLiteral("- (no COM entry opens it)")
                             : entries.join(QStringLiteral(", "));
}

} // namespace

QString formatSerialPortListing(const QList<SerialPortDescription>& ports,
                                const PortDirectory& directory) {
    if (ports.isEmpty()) {
        return QStringLiteral("No serial ports found.\n");
    }
    QString text;
    for (const SerialPortDescription& port : ports) {
        text += port.systemLocation + QLatin1Char('\n');
        text += QStringLiteral("  by-id:         %1\n").arg(orDash(port.stablePath));
        text += QStringLiteral("  description:   %1\n").arg(orDash(port.description));
        text += QStringLiteral("  manufacturer:  %1\n").arg(orDash(port.manufacturer));
        text += QStringLiteral("  serial number: %1\n").arg(orDash(port.serialNumber));
        text += QStringLiteral("  VID:PID:       %1:%2\n")
                    .arg(hex4(port.vendorId), hex4(port.productId));
        text += QStringLiteral("  Port list:     %1\n").arg(entriesOpening(port, directory));
    }
    return text;
}

QList<SerialPortDescription> availableSerialPorts(const QString& stableDirectory) {
    QList<SerialPortDescription> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        SerialPortDescription port;
        port.systemLocation = info.systemLocation();
        port.stablePath = stableDevicePath(port.systemLocation, stableDirectory);
        port.description = info.description();
        port.manufacturer = info.manufacturer();
        port.serialNumber = info.serialNumber();
        if (info.hasVendorIdentifier()) {
            port.vendorId = info.vendorIdentifier();
        }
        if (info.hasProductIdentifier()) {
            port.productId = info.productIdentifier();
        }
        ports << port;
    }
    return ports;
}

} // namespace tirno
