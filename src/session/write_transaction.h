#pragma once

#include "command_record.h"
#include "link/line/comm_facility.h"
#include "message_sink.h"
#include "protocol/requests.h"
#include "refresh_flags.h"
#include "register_write.h"

#include <QDateTime>
#include <deque>
#include <memory>
#include <vector>

namespace tirno {

// The sequence every write button runs: port check, one write request per write (the
// receive buffer emptied before each), the refresh flag armed after the last. The session
// switches polling off around it and decides when the line is free for the next write: a
// serial-line master keeps one request outstanding, so each write waits for the previous
// write's answer (or its line time).
//
// The instrument's answers are not read as inputs: they stay in the receive buffer, and the
// first poll reply behind them is lost, as the instrument's protocol has it. But each write's
// answer is looked at as it ends on the line, so that a refused write is told to the
// technician and every command is kept with its answers.
class WriteTransaction {
public:
    WriteTransaction(CommFacility& comm, MessageSink& messages, RefreshFlags& flags);

    // Queues the writes of one click. `addressText` is the Address field. A refused list, an
    // address outside 0..255 or one that holds no number is told to the technician and
    // queues nothing; so does a closed port. A command given while another is still going
    // out follows it. Returns whether it was queued.
    bool queue(CommandButton button, const WriteList& writes, RefreshFlag flag,
               const QString& addressText, const QDateTime& clickedAt);

    bool sending() const { return !pending_.empty(); }

    enum class SendOutcome {
        Sent,        // a write went out; more of its command follow
        CommandSent, // the last write of a command went out and its flag is armed
        PortRefused, // the port did not take the frame; nothing was sent
    };
    // Empties the receive buffer and hands the next write to the port.
    SendOutcome sendNext();

    // The frame that answered the last write sent (its role an answer or a refusal, as the
    // line decided).
    void answered(const ReceivedFrame& frame);
    // The last write's line time passed, or another request goes out: no answer came.
    void noAnswer();
    bool awaitingAnswer() const { return awaiting_ != nullptr; }

    // Drops the writes still to go (the port was lost or closed); they are kept as not sent.
    void abandon();
    // The commands whose every write has gone out and been answered (or not), oldest first.
    std::vector<CommandRecord> takeEnded();

private:
    struct PendingWrite {
        RequestFrame frame;
        std::shared_ptr<CommandRecord> command;
        std::size_t index;
    };
    struct Awaiting {
        std::shared_ptr<CommandRecord> command;
        std::size_t index;
    };

    void refuse(const QString& field, int lowest, int highest);
    void conclude(WriteAnswer answer, std::uint8_t exceptionCode);
    void endIfDone(const std::shared_ptr<CommandRecord>& command);

    CommFacility& comm_;
    MessageSink& messages_;
    RefreshFlags& flags_;
    std::deque<PendingWrite> pending_;
    std::unique_ptr<Awaiting> awaiting_;
    std::vector<CommandRecord> ended_;
};

} // namespace tirno
