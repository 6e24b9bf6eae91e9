#pragma once

// The serial facility the panel talks through. Its operations are those of the classic
// communications control that instrument panels of this kind were written against, so the
// panel's handlers read like the instrument's documentation: set CommPort and Settings,
// open with PortOpen, hand frames to Output, take replies with Input when OnComm reports
// that RThreshold bytes wait, and discard the rest by setting InBufferCount to 0.
//
// Every call returns at once and never waits for the line. Events arrive through the
// onComm signal on the thread that owns the facility (the UI thread).

#include "echo_mode.h"
#include "received_frame.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <span>
#include <vector>

namespace tirno {

class Line;

// The kind of event being reported, as commEvent() gives it while onComm is handled.
enum class CommEvent {
    None = 0,
    Receive = 2, // at least RThreshold bytes wait in the receive buffer
    ReceiveOverflow =
        1008, // bytes arrived while the receive buffer held InBufferSize; they were dropped
    PortLost =
        1100, // the device failed while open (adapter pulled, peer gone); the port is now closed
};

enum class InputMode { Text, Binary };

// Why the last setPortOpen(true) or Output failed, or why the port was lost.
enum class PortError {
    None,
    NoDevice,         // no such device
    PermissionDenied, // the user may not open it
    Busy,             // another program holds it, or took what arrived while the port was open
    SettingsRefused,  // the Settings text names no usable line configuration
    NoPortSelected,   // CommPort was never set or names nothing
    Other,
};

class CommFacility : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~CommFacility() override = default;

    // CommPort: the device the next open uses (e.g. "/dev/ttyUSB0", "COM3").
    virtual void setCommPort(const QString& device) = 0;
    // Settings: "baud,parity,data bits,stop bits", e.g. "9600,N,8,1"; parity N, E, O, M or S,
    // data bits 5..8, stop bits 1, 1.5 or 2. Checked when the port opens.
    virtual void setSettings(const QString& settings) = 0;
    virtual void setInputMode(InputMode mode) = 0;
    // InputLen: the most bytes one input() takes.
    virtual void setInputLen(int bytes) = 0;
    // InBufferSize and OutBufferSize: the receive and transmit buffer sizes in bytes.
    virtual void setInBufferSize(int bytes) = 0;
    virtual void setOutBufferSize(int bytes) = 0;
    // InBufferCount = 0 discards every byte waiting in the receive buffer (other counts are
    // ignored); OutBufferCount = 0 discards every byte not yet sent.
    virtual void setInBufferCount(int count) = 0;
    virtual void setOutBufferCount(int count) = 0;
    // RThreshold: onComm reports Receive once at least this many bytes wait (0: never).
    virtual void setRThreshold(int bytes) = 0;

    // PortOpen. Opening uses the configuration set so far; when it fails the port stays
    // closed and lastError()/lastErrorText() say why.
    virtual bool portOpen() const = 0;
    virtual void setPortOpen(bool open) = 0;

    // Output: queues the bytes of one frame for sending, in order. Returns false (and sets
    // lastError) when the port is closed or the bytes could not be queued.
    virtual bool output(std::span<const std::uint8_t> bytes) = 0;
    // Input: takes up to InputLen waiting bytes out of the receive buffer, oldest first.
    virtual std::vector<std::uint8_t> input() = 0;
    // CommEvent: the kind of event being handled.
    virtual CommEvent commEvent() const = 0;

    // Echo cancelling: while the line is known to echo (mode On, or Auto once an echo was
    // found), each frame handed to output() is expected back at the head of the arriving
    // bytes and taken out before it reaches the receive buffer, reported through
    // echoDropped. What Auto found holds until the port closes. Off at start.
    virtual void setEchoMode(EchoMode mode) = 0;
    // The line beneath the facility: its state (whether a request may go now), the frames
    // that end on it and the times it waits, at the settings held.
    virtual Line& line() = 0;

    // Whether the configured device is present now (a pulled USB adapter's node is gone).
    virtual bool deviceAvailable() const = 0;

    virtual QString device() const = 0;
    virtual PortError lastError() const = 0;
    // The system's own words for the last failure ("No such file or directory", ...).
    virtual QString lastErrorText() const = 0;

signals:
    // OnComm: raised on the owning thread for received data and for other events of the line.
    // Receive is raised once at least RThreshold bytes wait and a frame has ended (see Line):
    // a reply handed over in pieces is judged whole. The line's frameEnded follows.
    void onComm();
    // Bytes thrown away unread (InBufferCount = 0, closing), one frame or the rest of one.
    void discarded(const tirno::ReceivedFrame& frame);
    // One frame sent came back whole as an echo and was dropped.
    void echoDropped(const QByteArray& frame);
    // In mode Auto, the first echo since the port opened: the line is now known to echo.
    void echoFound();
};

} // namespace tirno
