#pragma once

#include <QString>

namespace tirno {

// Where Linux keeps one link per USB serial adapter, named after its maker, model and
// serial number: the name stays when the adapter comes back as /dev/ttyUSB1 after a replug.
inline constexpr const char* StableDeviceDirectory = "/dev/serial/by-id";

// The device a port name leads to, every symlink resolved ("ttyUSB0" is looked up under
// /dev, as QSerialPort does); the name unchanged when nothing exists there.
QString canonicalDevicePath(const QString& device);

// The link in `directory` that resolves to the same device as `device`, as a path inside
// `directory` (the first by name when several do); empty when none does.
QString stableDevicePath(const QString& device,
                         const QString& directory = QString::fromLatin1(StableDeviceDirectory));

} // namespace tirno
