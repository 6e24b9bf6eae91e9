#pragma once

#include "adapter_hand_over.h"
#include "fault_shaper.h"
#include "instrument.h"
#include "modbus_slave.h"
#include "request_framer.h"
#include "served_line.h"
#include "silence_framer.h"
#include "sim_options.h"
#include "stop_signals.h"
#include "traffic_log.h"
#include "transmit_schedule.h"

#include <cstdint>
#include <optional>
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
// has them due. On request it emulates a 2-wire bus too: the master's echo, requests lost or
// collisions while an answer is on the line, and frames cut by silence; an adapter on the
// panel's side that hands what it received over in pieces; and line settings of the
// instrument's own, against which it checks the panel's at every read. Waits in poll()
// between events; it never spins.
class Simulator {
public:
    Simulator(const SimOptions& options, std::uint32_t seed, SimClock::time_point start);

    // Serves `line` until a stop signal, the --hangup-after count or a line failure.
    ServeOutcome run(ServedLine& line, const StopSignals& signals);

private:
    void takeRequests(std::span<const std::uint8_t> received, SimClock::time_point now);
    // Echoes and serves a frame found by its CRC that ended at `requestEnd`, unless one of
    // its bytes met an answer on the line.
    void takeFrame(const RequestFrame& request, SimClock::time_point requestEnd,
                   SimClock::time_point now);
    void logSkipped(SimClock::time_point now);
    // --frame-by-silence: places what was read on the line and serves a frame it closed.
    void takeTimedBytes(std::span<const std::uint8_t> received, SimClock::time_point now);
    // Serves a frame closed by a silence, unless it was `heardWhileAnswering`.
    void takeSilenceFrame(const TimedBytes& frame, bool heardWhileAnswering,
                          SimClock::time_point now);
    // --duplex half|garble: whether bytes on the line during [start, end) met an answer
    // there and so are lost to the instrument (in garble mode, spoiling that answer from
    // `start` on).
    bool lostInCollision(SimClock::time_point start, SimClock::time_point end,
                         SimClock::time_point now);
    void answer(const RequestFrame& request, SimClock::time_point requestEnd,
                SimClock::time_point now);
    // When the loop must wake next: a chunk due or a frame ending; std::nullopt for never.
    std::optional<SimClock::time_point> nextWake() const;
    // Writes what is due; true once the --hangup-after count of answers has gone out.
    bool writeDue(ServedLine& line, SimClock::time_point now);
    // Waits, within a bound, until the panel has read what was written.
    void lingerForPeer(const ServedLine& line, const StopSignals& signals) const;

    Instrument instrument_;
    ModbusSlave slave_;
    FaultShaper shaper_;
    TransmitSchedule schedule_;
    AdapterHandOver handOver_;
    RequestFramer framer_;
    long bytesRead_ = 0;    // from the master, since the start
    long lastLostByte_ = 0; // the count of bytes read at the last one lost in a collision
    std::optional<SilenceFramer> silenceFramer_;
    bool openFrameHeardWhileAnswering_ = false;
    TrafficLog log_;
    SimClock::duration byteTime_;
    bool echo_;
    DuplexMode duplex_;
    FaultMode faultMode_;
    std::optional<LineFormat> instrumentFormat_; // --line
    std::optional<LineFormat> panelFormat_;      // as the panel had set it at the last read
    std::optional<long> hangupAfter_;
    long answersWritten_ = 0;
};

} // namespace tirno::sim
