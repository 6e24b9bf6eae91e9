#pragma once

#include "link/comm_facility.h"
#include "message_sink.h"
#include "poll_timer.h"
#include "port_failure_notice.h"
#include "refresh_flags.h"
#include "register_write.h"

namespace tirno {

// The sequence every write button runs: port check, poll timer off, one write request per
// write back to back (the receive buffer emptied before each), the refresh flag armed,
// poll timer on. The instrument's answers are never awaited or read: their effect shows
// in later readings, and the first poll reply behind them is lost by design.
class WriteTransaction {
public:
    WriteTransaction(CommFacility& comm, PollTimer& pollTimer, MessageSink& messages,
                     PortFailureNotice& portFailure, RefreshFlags& flags);

    // `addressText` is the Address field. A refused list or an address outside 0..255 is
    // told to the technician and sends nothing; so does a closed port.
    void sendWriteTransaction(const WriteList& writes, RefreshFlag flag,
                              const QString& addressText);

private:
    void refuse(const FieldRefusal& refusal);
    bool sendAll(std::uint8_t address, const std::vector<RegisterWrite>& writes);

    CommFacility& comm_;
    PollTimer& pollTimer_;
    MessageSink& messages_;
    PortFailureNotice& portFailure_;
    RefreshFlags& flags_;
};

} // namespace tirno
