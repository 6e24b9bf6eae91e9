#pragma once

#include <QString>
#include <optional>

namespace tirno {

// The absolute path a device name stands for: a bare name such as "ttyUSB0" lies under
// /dev, as the Port box and QSerialPort take it; a path with a '/' is taken from the current
// directory. Links are kept, not resolved.
QString absoluteDevicePath(const QString& device);

// Why `device` (a name as absoluteDevicePath takes it), which exists, cannot be a serial
// port, as a sentence naming it: "/tmp is not a serial port: it is a directory". Nothing for
// a path that does not exist, for a terminal device, and for a character device this user
// may not open or that another program holds exclusively: that one may still be a port.
std::optional<QString> notASerialPort(const QString& device);

// How the panel names such a path wherever it refuses one: "不是串口" (not a serial port),
// then the sentence of notASerialPort.
inline const QString NotASerialPortWords = QStringLiteral("不是串口");

} // namespace tirno
