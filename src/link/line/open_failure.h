#pragma once

// Why an open or a running port failed, in the technician's terms. QSerialPort's own error
// words mislead on Linux: a port held by another program comes back as a permission error,
// and a hung-up device as whatever errno last held.

#include "comm_facility.h"

#include <QSerialPort>
#include <QString>

namespace tirno {

struct OpenFailure {
    PortError error;
    QString text;
};

// Why `port` failed to open `device` (the path it tried).
OpenFailure openFailure(const QSerialPort& port, const QString& device);

// The errors with which QSerialPort reports a device that has gone while open. Left open,
// such a port reports them again on every pass of the event loop.
bool meansPortFailure(QSerialPort::SerialPortError error);

// Why a port failed while open: "The device hung up" for a device whose far end went away;
// Busy when another program opened the device too and took what arrived; else QSerialPort's
// words.
OpenFailure portFailure(const QSerialPort& port);

// QSerialPort on Unix looks a bare port name up under /dev.
QString devicePath(const QString& device);

} // namespace tirno
