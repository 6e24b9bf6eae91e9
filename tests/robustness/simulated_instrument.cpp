/*
 * Runs the simulator with its log in a temporary directory that lasts as long as the object.
 */
#include "simulated_instrument.h"

#include <stdexcept>

namespace tirno::robustness {

SimulatedInstrument::SimulatedInstrument(const std::vector<std::string>& arguments)
    : logPath_(logDir_.filePath(QStringLiteral("traffic.log")).toStdString()) {
    // Checked before the simulator starts, so throwing leaves no process behind.
    if (!logDir_.isValid()) {
        throw std::runtime_error("cannot make a directory for the simulator's log");
    }
    std::vector<std::string> withLog = arguments;
    withLog.emplace_back("--verbose");
    sim_ = std::make_unique<sim::testing::RunningSim>(withLog, logPath_);
}

} // namespace tirno::robustness
