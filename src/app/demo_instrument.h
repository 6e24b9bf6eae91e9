#pragma once

#include <QProcess>
#include <QString>

namespace tirno {

// The simulated instrument `tirno --demo` runs as a child process: tirno-sim from beside the
// tirno executable (or from PATH), on a fresh pseudo-terminal. Stopped when this object goes.
class DemoInstrument {
public:
    DemoInstrument() = default;
    DemoInstrument(const DemoInstrument&) = delete;
    DemoInstrument& operator=(const DemoInstrument&) = delete;
    ~DemoInstrument();

    // Starts the simulator with `arguments` (its options: faults, line time, ...) and waits
    // a few seconds at most for the device it serves. Returns that device, or an empty string
    // with `error` set. `program` empty: tirno-sim beside tirno, else on PATH.
    QString start(QString& error, const QStringList& arguments = {}, QString program = {});

private:
    QProcess process_;
};

} // namespace tirno
