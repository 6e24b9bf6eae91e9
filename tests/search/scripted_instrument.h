#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class QSocketNotifier;

namespace tirno::testing {

using Bytes = std::vector<std::uint8_t>;

// A pseudo-terminal whose master end plays an instrument the test scripts: each 8-byte
// request that reaches it is recorded and answered with what the script gives for it
// (nothing for an empty answer), handed over in two pieces 2 ms apart as an adapter hands
// bytes over. It reads in the event loop, so a search in the same loop keeps its timing;
// with no script it is a silent line that still takes every byte. The slave end is held
// open too, so the line settings given to it persist from one open to the next.
class ScriptedInstrument final : public QObject {
    Q_OBJECT
public:
    using Script = std::function<Bytes(const Bytes& request)>;

    explicit ScriptedInstrument(Script script = {});
    ~ScriptedInstrument() override;

    QString device() const { return device_; }
    const std::vector<Bytes>& requests() const { return requests_; }
    // The instrument's end goes away: the port on the other end is hung up.
    void hangUp();

private:
    void readable();
    void write(const Bytes& bytes);

    Script script_;
    int master_ = -1;
    int slave_ = -1;
    QString device_;
    QSocketNotifier* notifier_ = nullptr;
    Bytes pending_;
    std::vector<Bytes> requests_;
};

} // namespace tirno::testing
