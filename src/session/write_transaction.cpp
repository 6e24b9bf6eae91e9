#include "write_transaction.h"

#include "port_messages.h"
#include "protocol/frame_byte.h"
#include "protocol/number_rule.h"
#include "write_lists.h"

#include <QCoreApplication>
#include <algorithm>

namespace tirno {

WriteTransaction::WriteTransaction(CommFacility& comm, MessageSink& messages, RefreshFlags& flags)
    : comm_(comm), messages_(messages), flags_(flags) {}

// The number rule reads a text without a number as 0, the broadcast address: every
// instrument on the bus would take the command, a new ADD among them. A write must go only
// where the technician aimed it, so such an Address is refused; an explicit "0" is sent.
bool WriteTransaction::queue(CommandButton button, const WriteList& writes, RefreshFlag flag,
                             const QString& addressText, const QDateTime& clickedAt) {
    if (!comm_.portOpen()) {
        messages_.showMessage(portNotOpenMessage());
        return false;
    }
    if (const auto* refusal = std::get_if<FieldRefusal>(&writes)) {
        refuse(refusal->field, refusal->lowest, refusal->highest);
        return false;
    }
    const std::string address = addressText.toStdString();
    if (!holdsNumber(address)) {
        messages_.showMessage(addressWithoutNumberMessage());
        return false;
    }
    const auto addressByte = toFrameByte(address);
    if (!addressByte) {
        refuse(QStringLiteral("Address"), 0, 255);
        return false;
    }
    const auto& list = std::get<std::vector<RegisterWrite>>(writes);
    auto command = std::make_shared<CommandRecord>();
    command->button = button;
    command->clickedAt = clickedAt;
    command->address = *addressByte;
    command->flag = flag;
    for (std::size_t i = 0; i < list.size(); ++i) {
        command->writes.push_back(
            {list[i], writtenFieldName(list[i].registerNumber), WriteAnswer::NotSent, 0});
        pending_.push_back(
            {buildWriteRequest(*addressByte, list[i].registerNumber, list[i].value), command, i});
    }
    return true;
}

void WriteTransaction::refuse(const QString& field, int lowest, int highest) {
    messages_.showMessage(
        QCoreApplication::translate("tirno::WriteTransaction",
                                    "%1 的数值必须在 %2 到 %3 之间, 没有发送任何命令\n"
                                    "(%1 must be a number from %2 to %3; nothing was sent.)")
            .arg(field)
            .arg(lowest)
            .arg(highest));
}

// A frame the port does not take stays first in line: the session abandons the command as
// the port fails, so that the rest does not pile onto a dead line.
WriteTransaction::SendOutcome WriteTransaction::sendNext() {
    const PendingWrite write = pending_.front();
    comm_.setInBufferCount(0);
    noAnswer();
    if (!comm_.output(write.frame)) {
        return SendOutcome::PortRefused;
    }
    pending_.pop_front();
    write.command->writes[write.index].answer = WriteAnswer::NoAnswer;
    awaiting_ = std::make_unique<Awaiting>(Awaiting{write.command, write.index});
    if (write.index + 1 < write.command->writes.size()) {
        return SendOutcome::Sent;
    }
    flags_.arm(write.command->flag);
    return SendOutcome::CommandSent;
}

// The write's answer echoes it; anything else in its place (a spoilt answer) is no answer to
// it, and a refusal says why.
void WriteTransaction::answered(const ReceivedFrame& frame) {
    if (!awaiting_) {
        return;
    }
    if (frame.role == FrameRole::Refusal) {
        conclude(WriteAnswer::Refused, frame.verdict.exceptionCode);
    } else if (frame.verdict.kind == FrameKind::WriteAnswer) {
        conclude(WriteAnswer::Accepted, 0);
    } else {
        conclude(WriteAnswer::NoAnswer, 0);
    }
}

void WriteTransaction::noAnswer() {
    if (awaiting_) {
        conclude(WriteAnswer::NoAnswer, 0);
    }
}

void WriteTransaction::conclude(WriteAnswer answer, std::uint8_t exceptionCode) {
    const auto awaiting = std::move(awaiting_);
    WriteOutcome& outcome = awaiting->command->writes[awaiting->index];
    outcome.answer = answer;
    outcome.exceptionCode = exceptionCode;
    endIfDone(awaiting->command);
}

void WriteTransaction::abandon() {
    if (awaiting_) {
        noAnswer();
    }
    std::vector<std::shared_ptr<CommandRecord>> cut;
    for (const PendingWrite& write : pending_) {
        if (std::ranges::find(cut, write.command) == cut.end()) {
            cut.push_back(write.command);
        }
    }
    pending_.clear();
    for (const auto& command : cut) {
        command->complete = false;
        endIfDone(command);
    }
}

// A command has ended once none of its writes is still to go or awaiting its answer.
void WriteTransaction::endIfDone(const std::shared_ptr<CommandRecord>& command) {
    const bool stillGoing =
        std::ranges::any_of(pending_,
                            [&](const PendingWrite& w) { return w.command == command; }) ||
        (awaiting_ && awaiting_->command == command);
    if (!stillGoing) {
        ended_.push_back(*command);
    }
}

std::vector<CommandRecord> WriteTransaction::takeEnded() {
    return std::exchange(ended_, {});
}

} // namespace tirno
