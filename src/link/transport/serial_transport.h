#pragma once

#include "transport.h"

#include <QSerialPort>

namespace tirno {

// A serial device through QSerialPort: a USB adapter, a built-in port, a pseudo-terminal.
//
// No flow control is set and the modem-control lines are left alone, so devices without
// them (pseudo-terminals) open like any other. The device is opened by its resolved path,
// so that a link and its target share one lock file.
//
// Written for Unix (Linux): it asks the system directly whether a refused device could be
// opened at all, to tell a held device from a forbidden one.
class SerialTransport final : public Transport {
    Q_OBJECT
public:
    explicit SerialTransport(const QString& device, QObject* parent = nullptr);

    // Failures: SettingsRefused (a value the device refuses: a pseudo-terminal refuses
    // parity E and 6 or 7 data bits), NoDevice, PermissionDenied, Busy (another program
    // holds the device, by lock file or exclusive mode), Other (no serial port at all).
    bool open(const LineSettings& settings) override;
    void close() override;
    bool isOpen() const override { return port_.isOpen(); }
    bool write(std::span<const std::uint8_t> bytes) override;
    qint64 bytesToWrite() const override { return port_.bytesToWrite(); }
    void discardUnsent() override;
    QByteArray takeArrived() override;
    // What the driver holds is read straight from the descriptor, and its queue then
    // cleared.
    QByteArray takeEverythingHeld() override;

private:
    bool applySettings(const LineSettings& settings);
    void handlePortError(QSerialPort::SerialPortError error);

    QString device_;
    QSerialPort port_;
};

} // namespace tirno
