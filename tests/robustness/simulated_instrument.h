#pragma once

#include "sim/sim_process.h"
#include "sim_traffic.h"

#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

namespace tirno::robustness {

// tirno-sim as the instrument at the far end of a pseudo-terminal, logging its traffic
// (--verbose) to a file of its own so that a test can read what crossed the line.
class SimulatedInstrument {
public:
    // Starts tirno-sim with `arguments` (fault modes, --link, ...) and waits for its device.
    explicit SimulatedInstrument(const std::vector<std::string>& arguments = {});

    // The device the simulator serves, as the panel opens it.
    QString device() const { return QString::fromStdString(sim_->device); }
    SimTraffic traffic() const { return readSimTraffic(logPath_); }
    sim::testing::SimProcess& process() { return sim_->process; }

private:
    QTemporaryDir logDir_;
    std::string logPath_;
    std::unique_ptr<sim::testing::RunningSim> sim_;
};

} // namespace tirno::robustness
