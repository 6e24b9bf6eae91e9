#pragma once

#include "comm_facility.h"

#include <QTextStream>

namespace tirno {

// Wraps the real facility and writes one line per event to a stream (standard error for
// `tirno --trace`): a timestamp, TX or RX with the bytes in hex, the reply test's verdict for
// each input, and the port's opening, closing and errors. It changes nothing it forwards.
class TracingCommFacility final : public CommFacility {
    Q_OBJECT
public:
    TracingCommFacility(CommFacility& inner, QTextStream& out);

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
    std::vector<std::uint8_t> input() override;
    CommEvent commEvent() const override { return inner_.commEvent(); }
    void setEchoCancel(bool on) override { inner_.setEchoCancel(on); }
    bool deviceAvailable() const override { return inner_.deviceAvailable(); }
    QString device() const override { return inner_.device(); }
    PortError lastError() const override { return inner_.lastError(); }
    QString lastErrorText() const override { return inner_.lastErrorText(); }

private:
    void traceEvent();
    void line(const QString& text);

    CommFacility& inner_;
    QTextStream& out_;
    QString settings_;
};

} // namespace tirno
