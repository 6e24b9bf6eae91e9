#pragma once

#include "comm_facility.h"
#include "echo_canceller.h"
#include "line.h"
#include "line_settings.h"
#include "qt_timer_source.h"

#include <QSerialPort>
#include <cstdint>
#include <vector>

namespace tirno {

// The serial facility over QSerialPort.
//
// Received bytes are drained from QSerialPort as they arrive, the panel's own echoes taken
// out, onto the Line, whose receive buffer never holds more than InBufferSize bytes; what
// does not fit is dropped and reported as ReceiveOverflow. The line finds where frames end;
// Receive is reported when a frame ends with at least RThreshold bytes waiting. onComm is
// emitted synchronously, with commEvent() giving the kind for the length of the handler;
// handlers may call input(), setInBufferCount(0), output() and setPortOpen() from inside it.
//
// No flow control is set and the modem-control lines are left alone, so devices without
// them (pseudo-terminals) open like any other.
//
// When the device fails while open (an adapter pulled, the far end of a pseudo-terminal
// closed), the port is closed on the spot and PortLost is reported once, from the event
// loop, never from inside a call into the facility; lastError() is then Other and
// lastErrorText() says what the device reported. Opening again before that report was
// raised drops it. A later open works as soon as the device is back.
//
// Written for Unix (Linux): it asks the system directly whether a refused device could be
// opened at all, to tell a held device from a forbidden one.
class QtCommFacility final : public CommFacility {
    Q_OBJECT
public:
    explicit QtCommFacility(QObject* parent = nullptr);

    void setCommPort(const QString& device) override;
    void setSettings(const QString& settings) override;
    // Input always hands the bytes over unchanged, so both modes read the same.
    void setInputMode(InputMode mode) override;
    // 0 takes every waiting byte.
    void setInputLen(int bytes) override;
    void setInBufferSize(int bytes) override;
    void setOutBufferSize(int bytes) override;
    // 0 discards the receive buffer and what QSerialPort and the driver still hold, each
    // frame reported through discarded().
    void setInBufferCount(int count) override;
    void setOutBufferCount(int count) override;
    void setRThreshold(int bytes) override;

    bool portOpen() const override;
    // Opening parses Settings first, opens the device, applies the settings and starts with
    // empty buffers. Failures, after which the port is closed: NoPortSelected (no device
    // set), SettingsRefused (unusable text, or a value the device refuses: a pseudo-terminal
    // refuses parity E and 6 or 7 data bits), NoDevice, PermissionDenied, Busy (another
    // program holds the device, by lock file or exclusive mode), Other. Closing discards
    // whatever still waits.
    void setPortOpen(bool open) override;

    // Queues the bytes behind those not yet sent. False, with lastError Other and nothing
    // queued, when the port is closed, when all of them together would exceed OutBufferSize,
    // or when QSerialPort does not take them. Raises no event.
    bool output(std::span<const std::uint8_t> bytes) override;
    std::vector<std::uint8_t> input() override;
    CommEvent commEvent() const override;

    void setEchoMode(EchoMode mode) override;
    Line& line() override { return line_; }
    // A device name is looked up as the open would: a bare name under /dev; a symlink
    // (such as a /dev/serial/by-id/ path) counts when its target is there.
    bool deviceAvailable() const override;

    QString device() const override;
    PortError lastError() const override;
    QString lastErrorText() const override;

    // InBufferCount as read: the number of bytes waiting in the receive buffer.
    int inBufferCount() const;

private:
    void openPort();
    bool openDevice(const LineSettings& settings);
    bool applySettings(const LineSettings& settings);
    void closeDevice();
    // The panel's own frames come back on an echoing line; the rest is the instrument's.
    std::vector<std::uint8_t> withoutEchoes(const QByteArray& arrived);
    void receive();
    void announce(const std::vector<ReceivedFrame>& ended);
    void handlePortError(QSerialPort::SerialPortError error);
    void reportPortLost();
    void raise(CommEvent kind);
    void fail(PortError error, const QString& text);

    // Where the port stands. Errors QSerialPort reports while Opening are that open's to
    // judge; only an Open port can be lost. LostUnreported: the device failed and the port
    // is closed, but PortLost has not been raised yet (it waits for the event loop).
    enum class PortState { Closed, Opening, Open, LostUnreported };
    void enter(PortState next);

    QSerialPort port_;
    QtTimerSource timers_;
    QString device_;
    // Until the panel configures it, the facility holds the panel's start-up line.
    QString settings_ = QStringLiteral("9600,N,8,1");
    int inputLen_ = 0;
    int outBufferSize_ = 1024;
    int rThreshold_ = 0;
    Line line_;
    EchoCanceller echoes_;
    CommEvent event_ = CommEvent::None;
    PortError lastError_ = PortError::None;
    QString lastErrorText_;
    PortState state_ = PortState::Closed;
};

} // namespace tirno
