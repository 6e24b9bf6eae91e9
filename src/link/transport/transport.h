#pragma once

// What carries the panel's bytes to the instrument and back, beneath the serial facility:
// a serial port, or a TCP connection to a serial device server or a Modbus TCP gateway. The
// facility frames, judges and buffers what arrives the same way on each; a transport only
// moves bytes, says when some arrived and when it failed, and why.
//
// Every call returns at once. Signals come on the thread that owns the transport, from the
// event loop, never from inside a call into it.

#include "link/line/comm_facility.h"
#include "link/line/line_settings.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <span>

namespace tirno {

class Transport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Transport() override = default;

    // Opens with `settings`. False, with error() and errorText(), when that failed at once.
    // A network transport returns true with its connection under way: it is connecting()
    // until connected() or failed() is raised, and bytes written meanwhile go once it is up.
    // A gateway's serial side keeps its own settings: a network transport sends none.
    virtual bool open(const LineSettings& settings) = 0;
    // Drops the connection or closes the device, with every byte not yet taken or sent.
    virtual void close() = 0;
    // Open, or connecting.
    virtual bool isOpen() const = 0;
    virtual bool connecting() const { return false; }

    // Queues one frame's bytes for sending. False, with errorText(), when they were not taken.
    virtual bool write(std::span<const std::uint8_t> bytes) = 0;
    // Bytes queued and not yet sent.
    virtual qint64 bytesToWrite() const = 0;
    virtual void discardUnsent() = 0;
    // What arrived and was not taken yet, oldest first, as the RTU bytes the panel judges.
    virtual QByteArray takeArrived() = 0;
    // The same, and what the system holds that has not been handed up yet, without waiting.
    virtual QByteArray takeEverythingHeld() { return takeArrived(); }

    PortError error() const { return error_; }
    // The system's own words for the last failure.
    QString errorText() const { return errorText_; }

signals:
    // Bytes arrived: takeArrived() has them.
    void arrived();
    // The connection came up; bytes written while connecting are on their way.
    void connected();
    // The device failed while open, or the connection could not be made or was lost; the
    // transport is unusable until closed and opened again. error() and errorText() say why.
    void failed();
    // What went on the wire when it differs from the RTU bytes (a Modbus TCP unit sent or
    // received, or one dropped and why), for the trace.
    void wire(const QString& text);

protected:
    void setError(PortError error, const QString& text) {
        error_ = error;
        errorText_ = text;
    }

private:
    PortError error_ = PortError::None;
    QString errorText_;
};

} // namespace tirno
