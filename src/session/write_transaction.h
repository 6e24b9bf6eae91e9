#pragma once

#include "line_gate.h"
#include "link/comm_facility.h"
#include "message_sink.h"
#include "poll_timer.h"
#include "protocol/requests.h"
#include "refresh_flags.h"
#include "register_write.h"

#include <QTimer>
#include <deque>
#include <functional>

namespace tirno {

// The sequence every write button runs: port check, poll timer off, one write request per
// write (the receive buffer emptied before each), the refresh flag armed, poll timer on.
// The instrument's answers are never read: their effect shows in later readings, and the
// first poll reply behind them is lost by design.
//
// A serial-line master keeps one request outstanding: each write goes out once the line
// gate says the line is free (the previous write's answer has had its line time; a poll's
// reply has come or had its). On a link without line time the writes go out back to back
// within the click.
class WriteTransaction {
public:
    // `portFailed` is told, with the message for the technician, when the port refuses a
    // frame, while sending() still holds; the writes still to go are then dropped.
    WriteTransaction(CommFacility& comm, PollTimer& pollTimer, MessageSink& messages,
                     RefreshFlags& flags, LineGate& gate,
                     std::function<void(const QString&)> portFailed);

    // `addressText` is the Address field. A refused list, an address outside 0..255 or one
    // that holds no number is told to the technician and sends nothing; so does a closed
    // port. A command given while another is still going out follows it.
    void sendWriteTransaction(const WriteList& writes, RefreshFlag flag,
                              const QString& addressText);

    bool sending() const { return !pending_.empty(); }
    // An input came: the line is free for a write held for a poll's reply.
    void lineReleased();
    // Drops the writes still to go (the port was lost or closed).
    void abandon();

private:
    struct PendingWrite {
        RequestFrame frame;
        bool lastOfCommand;
        RefreshFlag flag;
    };

    void refuse(const QString& field, int lowest, int highest);
    void sendDue();
    bool sendNext();

    CommFacility& comm_;
    PollTimer& pollTimer_;
    MessageSink& messages_;
    RefreshFlags& flags_;
    LineGate& gate_;
    std::function<void(const QString&)> portFailed_;
    std::deque<PendingWrite> pending_;
    QTimer spacing_;
};

} // namespace tirno
