#pragma once

// A serial facility for tests: it records every operation in order and lets the test deliver
// received bytes, in pieces as an adapter hands them over, and events. It frames what
// arrives with the same Line as the real facility, so Receive is raised exactly when the
// real facility would (once a frame has ended with at least RThreshold bytes waiting; a frame
// that ends by silence ends when its timer fires) and the line is free exactly when it would.

#include "link/line/comm_facility.h"
#include "link/line/line.h"
#include "link/line/qt_timer_source.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace tirno::testing {

class FakeCommFacility final : public CommFacility {
    Q_OBJECT
public:
    // Silences measured on real time (widget tests).
    FakeCommFacility();
    // Silences measured on the test's clock.
    explicit FakeCommFacility(TimerSource& timers);

    void setCommPort(const QString& device) override;
    void setSettings(const QString& settings) override;
    void setInputMode(InputMode mode) override;
    void setInputLen(int bytes) override;
    void setInBufferSize(int bytes) override;
    void setOutBufferSize(int bytes) override;
    void setInBufferCount(int count) override;
    void setOutBufferCount(int count) override;
    void setRThreshold(int bytes) override;
    bool portOpen() const override { return open_; }
    void setPortOpen(bool open) override;
    bool output(std::span<const std::uint8_t> bytes) override;
    std::vector<std::uint8_t> input() override;
    CommEvent commEvent() const override { return event_; }
    void setEchoMode(EchoMode mode) override { echoMode = mode; }
    Line& line() override { return line_; }
    bool deviceAvailable() const override { return present; }
    QString device() const override { return device_; }
    PortError lastError() const override { return error_; }
    QString lastErrorText() const override { return errorText_; }

    // Test side.
    // One arrival from the line (a piece of a frame, a frame, or several).
    void deliver(const std::vector<std::uint8_t>& bytes);
    // The bytes waiting in the receive buffer.
    std::vector<std::uint8_t> waiting() const { return line_.waitingBytes(); }
    // Sets the line time of one character, as Settings would on a real line.
    void setCharacterTime(double ms);
    void raise(CommEvent event);
    void failNextOpen(PortError error, const QString& text);
    // Every open fails so until acceptOpens().
    void refuseOpens(PortError error, const QString& text);
    void acceptOpens() { openRefusal_.reset(); }
    // The next `okOutputs` outputs succeed; the one after fails as a vanished device would.
    void failOutputAfter(int okOutputs);

    // Every operation in order, e.g. "CommPort=/dev/ttyS0", "InBufferCount=0",
    // "Output=FF 03 00 14 00 32 91 C5", "PortOpen=true".
    QStringList log;
    // Only the Output entries, as hex.
    QStringList outputs() const;
    // Runs for every frame the port takes, after it is logged: a peer on the line.
    std::function<void(const std::vector<std::uint8_t>&)> onOutput;
    // Whether the device is there, as deviceAvailable() reports it.
    bool present = true;
    // Settings take their line time as a real port's do (else only setCharacterTime gives
    // one), and these are refused at the open as a port refuses what it cannot do.
    bool lineTimeFromSettings = false;
    QStringList refusedSettings;
    const QString& settings() const { return settings_; }
    EchoMode echoMode = EchoMode::Off;

private:
    void announce(const std::vector<ReceivedFrame>& ended);

    std::unique_ptr<QtTimerSource> ownTimers_;
    Line line_;
    bool open_ = false;
    int inputLen_ = 0;
    int threshold_ = 0;
    CommEvent event_ = CommEvent::None;
    QString device_;
    QString settings_;
    PortError error_ = PortError::None;
    QString errorText_;
    std::optional<std::pair<PortError, QString>> nextOpenFailure_;
    std::optional<std::pair<PortError, QString>> openRefusal_;
    std::optional<int> outputsBeforeFailure_;
};

QString hexOf(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> bytesOfHex(const QString& hex);

} // namespace tirno::testing
