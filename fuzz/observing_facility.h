#pragma once

// The test facility as the session fuzzer sees it: every call the session makes reaches the
// fuzzer's listener as it happens, on the virtual clock, and what comes from the line passes
// the same echo canceller as in the program's own facility before it reaches the receive
// buffer. The listener hears the line itself, ahead of the canceller, so that what the
// canceller lets through is judged too. Opening a device that is not there fails as a real open
// would. Nothing else is changed on the way.

#include "link/line/comm_facility.h"
#include "link/line/echo_canceller.h"
#include "support/fake_comm_facility.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tirno::fuzzing {

class LineListener {
public:
    virtual ~LineListener() = default;
    // Bytes arrive from the line, as the adapter hands them over: the panel's own echoes
    // among them, before the echo canceller.
    virtual void arriving(std::span<const std::uint8_t> bytes) = 0;
    // A frame went out on the line.
    virtual void sent(std::span<const std::uint8_t> frame) = 0;
    virtual void outputOnClosedPort(std::span<const std::uint8_t> frame) = 0;
    // An output failed and closed the port, as a vanished device's does.
    virtual void outputFailed() = 0;
    virtual void taken(std::span<const std::uint8_t> input) = 0;
    virtual void emptied() = 0;
    virtual void portChanged(bool open) = 0;
    virtual void openRefused() = 0;
    virtual void capacitySet(std::size_t bytes) = 0;
};

class ObservingFacility final : public CommFacility {
    Q_OBJECT
public:
    ObservingFacility(testing::FakeCommFacility& line, LineListener& listener);

    void setCommPort(const QString& device) override { line_.setCommPort(device); }
    void setSettings(const QString& settings) override { line_.setSettings(settings); }
    void setInputMode(InputMode mode) override { line_.setInputMode(mode); }
    void setInputLen(int bytes) override { line_.setInputLen(bytes); }
    void setInBufferSize(int bytes) override;
    void setOutBufferSize(int bytes) override { line_.setOutBufferSize(bytes); }
    void setInBufferCount(int count) override;
    void setOutBufferCount(int count) override { line_.setOutBufferCount(count); }
    void setRThreshold(int bytes) override { line_.setRThreshold(bytes); }
    bool portOpen() const override { return line_.portOpen(); }
    void setPortOpen(bool open) override;
    bool output(std::span<const std::uint8_t> bytes) override;
    std::vector<std::uint8_t> input() override;
    CommEvent commEvent() const override { return line_.commEvent(); }
    void setEchoMode(EchoMode mode) override;
    Line& line() override { return line_.line(); }
    bool deviceAvailable() const override { return line_.deviceAvailable(); }
    QString device() const override { return line_.device(); }
    PortError lastError() const override { return line_.lastError(); }
    QString lastErrorText() const override { return line_.lastErrorText(); }

    // Bytes from the instrument, as one piece handed over by the adapter.
    void arrive(std::span<const std::uint8_t> bytes);
    // The open port fails (the adapter pulled, the peer gone): closed, and PortLost raised.
    void fail();

private:
    testing::FakeCommFacility& line_;
    LineListener& listener_;
    EchoCanceller echoes_;
};

} // namespace tirno::fuzzing
