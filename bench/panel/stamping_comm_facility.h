#pragma once

#include "link/line/comm_facility.h"
#include "process_figures.h"

#include <optional>

namespace tirno::bench {

// Forwards everything to the real facility and notes two things for the latency figure:
// the sequence number of the last input the panel took, and when the panel began to empty
// the receive buffer, which its receive handler does right after the reading is shown.
class StampingCommFacility final : public CommFacility {
    Q_OBJECT
public:
    explicit StampingCommFacility(CommFacility& inner);

    void setCommPort(const QString& device) override { inner_.setCommPort(device); }
    void setSettings(const QString& settings) override { inner_.setSettings(settings); }
    void setInputMode(InputMode mode) override { inner_.setInputMode(mode); }
    void setInputLen(int bytes) override { inner_.setInputLen(bytes); }
    void setInBufferSize(int bytes) override { inner_.setInBufferSize(bytes); }
    void setOutBufferSize(int bytes) override { inner_.setOutBufferSize(bytes); }
    void setInBufferCount(int count) override;
    void setOutBufferCount(int count) override { inner_.setOutBufferCount(count); }
    void setRThreshold(int bytes) override { inner_.setRThreshold(bytes); }
    bool portOpen() const override { return inner_.portOpen(); }
    void setPortOpen(bool open) override { inner_.setPortOpen(open); }
    bool output(std::span<const std::uint8_t> bytes) override { return inner_.output(bytes); }
    std::vector<std::uint8_t> input() override;
    CommEvent commEvent() const override { return inner_.commEvent(); }
    void setEchoMode(EchoMode mode) override { inner_.setEchoMode(mode); }
    Line& line() override { return inner_.line(); }
    bool deviceAvailable() const override { return inner_.deviceAvailable(); }
    QString device() const override { return inner_.device(); }
    PortError lastError() const override { return inner_.lastError(); }
    QString lastErrorText() const override { return inner_.lastErrorText(); }

    std::optional<std::uint16_t> lastSequence() const { return lastSequence_; }
    SteadyClock::time_point lastEmptiedAt() const { return lastEmptiedAt_; }

private:
    CommFacility& inner_;
    std::optional<std::uint16_t> lastSequence_;
    SteadyClock::time_point lastEmptiedAt_;
};

} // namespace tirno::bench
