#pragma once

#include "link/line/comm_facility.h"
#include "traffic_event.h"

#include <vector>

namespace tirno {

// Wraps the real facility and tells its observers (the frame trace, the traffic monitor,
// the readings log) of every frame sent, every frame thrown away unread with its verdict,
// and every port event. It changes nothing it forwards. The inputs the panel takes, with
// the panel's verdict on each, and the panel's own notes on the line reach the same
// observers through observe().
class TrafficTap final : public CommFacility, public TrafficObserver {
    Q_OBJECT
public:
    explicit TrafficTap(CommFacility& inner);

    void addObserver(TrafficObserver& observer) { observers_.push_back(&observer); }
    // A note of the panel's; the time is filled in when it has none.
    void observe(const TrafficEvent& event) override;

    void setCommPort(const QString& device) override { inner_.setCommPort(device); }
    void setSettings(const QString& settings) override;
    void setInputMode(InputMode mode) override { inner_.setInputMode(mode); }
    void setInputLen(int bytes) override { inner_.setInputLen(bytes); }
    void setInBufferSize(int bytes) override { inner_.setInBufferSize(bytes); }
    void setOutBufferSize(int bytes) override { inner_.setOutBufferSize(bytes); }
    void setInBufferCount(int count) override { inner_.setInBufferCount(count); }
    void setOutBufferCount(int count) override { inner_.setOutBufferCount(count); }
    void setRThreshold(int bytes) override { inner_.setRThreshold(bytes); }
    bool portOpen() const override { return inner_.portOpen(); }
    void setPortOpen(bool open) override;
    bool output(std::span<const std::uint8_t> bytes) override;
    std::vector<std::uint8_t> input() override { return inner_.input(); }
    CommEvent commEvent() const override { return inner_.commEvent(); }
    void setEchoMode(EchoMode mode) override { inner_.setEchoMode(mode); }
    Line& line() override { return inner_.line(); }
    bool deviceAvailable() const override { return inner_.deviceAvailable(); }
    QString device() const override { return inner_.device(); }
    PortError lastError() const override { return inner_.lastError(); }
    QString lastErrorText() const override { return inner_.lastErrorText(); }

private:
    void forwardEvent();
    void forwardEcho(const QByteArray& frame);
    void forwardDiscarded(const ReceivedFrame& frame);
    void tell(TrafficKind kind, std::vector<std::uint8_t> bytes = {}, QString text = {});

    CommFacility& inner_;
    QString settings_;
    std::vector<TrafficObserver*> observers_;
};

} // namespace tirno
