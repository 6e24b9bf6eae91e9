#include "write_transaction.h"

#include "port_messages.h"
#include "protocol/frame_byte.h"
#include "protocol/number_rule.h"

namespace tirno {
namespace {

// A function-6 request and the instrument's echo of it.
constexpr std::size_t WriteRequestBytes = 8;
constexpr std::size_t WriteAnswerBytes = 8;

} // namespace

WriteTransaction::WriteTransaction(CommFacility& comm, PollTimer& pollTimer, MessageSink& messages,
                                   RefreshFlags& flags, LineGate& gate,
                                   std::function<void(const QString&)> portFailed)
    : comm_(comm), pollTimer_(pollTimer), messages_(messages), flags_(flags), gate_(gate),
      portFailed_(std::move(portFailed)) {
    spacing_.setSingleShot(true);
    spacing_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&spacing_, &QTimer::timeout, [this] { sendDue(); });
}

// The number rule reads a text without a number as 0, the broadcast address: every
// instrument on the bus would take the command, a new ADD among them. A write must go only
// where the technician aimed it, so such an Address is refused; an explicit "0" is sent.
void WriteTransaction::sendWriteTransaction(const WriteList& writes, RefreshFlag flag,
                                            const QString& addressText) {
    if (!comm_.portOpen()) {
        messages_.showMessage(PortNotOpenMessage);
        return;
    }
    if (const auto* refusal = std::get_if<FieldRefusal>(&writes)) {
        refuse(refusal->field, refusal->lowest, refusal->highest);
        return;
    }
    const std::string address = addressText.toStdString();
    if (!holdsNumber(address)) {
        messages_.showMessage(AddressWithoutNumberMessage);
        return;
    }
    const auto addressByte = toFrameByte(address);
    if (!addressByte) {
        refuse(QStringLiteral("Address"), 0, 255);
        return;
    }
    pollTimer_.stop();
    const auto& list = std::get<std::vector<RegisterWrite>>(writes);
    const bool idle = pending_.empty();
    for (std::size_t i = 0; i < list.size(); ++i) {
        pending_.push_back({buildWriteRequest(*addressByte, list[i].registerNumber, list[i].value),
                            i + 1 == list.size(), flag});
    }
    if (idle) {
        sendDue();
    }
}

void WriteTransaction::abandon() {
    pending_.clear();
    spacing_.stop();
}

void WriteTransaction::refuse(const QString& field, int lowest, int highest) {
    messages_.showMessage(QStringLiteral("%1 的数值必须在 %2 到 %3 之间, 没有发送任何命令\n"
                                         "(%1 must be a number from %2 to %3; nothing was sent.)")
                              .arg(field)
                              .arg(lowest)
                              .arg(highest));
}

// Each write goes out once the gate says the line is free: after the previous write's line
// time, or after a poll's reply (or its line time) when the command meets a poll in flight.
void WriteTransaction::sendDue() {
    while (!pending_.empty()) {
        const int waitMs = gate_.waitMs();
        if (waitMs > 0) {
            spacing_.start(waitMs);
            return;
        }
        if (!sendNext()) {
            return;
        }
    }
}

// The poll's reply came: a write held for it need not wait for its line time.
void WriteTransaction::lineReleased() {
    if (spacing_.isActive() && gate_.waitMs() == 0) {
        spacing_.stop();
        sendDue();
    }
}

// Stops at the first frame the port does not take: the rest would only pile onto a dead
// line, and the technician must know the instrument may hold part of the command.
bool WriteTransaction::sendNext() {
    const PendingWrite write = pending_.front();
    comm_.setInBufferCount(0);
    if (!comm_.output(write.frame)) {
        const QString device = comm_.device();
        const QString reason = comm_.lastErrorText();
        portFailed_(partialCommandMessage(device, reason));
        abandon();
        return false;
    }
    pending_.pop_front();
    gate_.occupy(WriteRequestBytes, WriteAnswerBytes, comm_.characterTimeMs());
    if (write.lastOfCommand) {
        flags_.arm(write.flag);
        // A command queued behind this one keeps polling off until it is out too.
        if (pending_.empty()) {
            pollTimer_.start();
        }
    }
    return true;
}

} // namespace tirno
