#pragma once

#include "fault_shaper.h"
#include "instrument.h"
#include "modbus_slave.h"
#include "request_framer.h"
#include "served_line.h"
#include "sim_options.h"
#include "stop_signals.h"
#include "traffic_log.h"
#include "transmit_schedule.h"

#include <cstdint>
#include <span>

namespace tirno::sim {

// Why serving ended.
enum class ServeOutcome {
    Stopped,    // a stop signal arrived
    HungUp,     // --hangup-after: the simulator is to close the line now
    LineFailed, // the line reported a hangup or an error
};

// The whole simulated instrument on one line: reads requests, answers them through the
// instrument, shapes the answers by the fault mode and writes them when the emulated line
// has them due. Waits in poll() between events; it never spins.
class Simulator {
public:
    Simulator(const SimOptions& options, std::uint32_t seed, SimClock::time_point start);

    // Serves `line` until a stop signal, the --hangup-after count or a line failure.
    ServeOutcome run(ServedLine& line, const StopSignals& signals);

private:
    void takeRequests(std::span<const std::uint8_t> received, SimClock::time_point now);
    // Writes what is due; true once the --hangup-after count of answers has gone out.
    bool writeDue(ServedLine& line, SimClock::time_point now);
    // Waits, within a bound, until the panel has read what was written.
    void lingerForPeer(const ServedLine& line, const StopSignals& signals) const;

    Instrument instrument_;
    ModbusSlave slave_;
    FaultShaper shaper_;
    TransmitSchedule schedule_;
    RequestFramer framer_;
    TrafficLog log_;
    FaultMode faultMode_;
    std::optional<long> hangupAfter_;
    long answersWritten_ = 0;
};

} // namespace tirno::sim
