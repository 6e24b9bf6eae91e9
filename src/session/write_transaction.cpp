#include "write_transaction.h"

#include "port_messages.h"
#include "protocol/frame_byte.h"
#include "protocol/requests.h"

namespace tirno {

WriteTransaction::WriteTransaction(CommFacility& comm, PollTimer& pollTimer, MessageSink& messages,
                                   PortFailureNotice& portFailure, RefreshFlags& flags)
    : comm_(comm), pollTimer_(pollTimer), messages_(messages), portFailure_(portFailure),
      flags_(flags) {}

void WriteTransaction::sendWriteTransaction(const WriteList& writes, RefreshFlag flag,
                                            const QString& addressText) {
    if (!comm_.portOpen()) {
        messages_.showMessage(PortNotOpenMessage);
        return;
    }
    if (const auto* refusal = std::get_if<FieldRefusal>(&writes)) {
        refuse(*refusal);
        return;
    }
    const auto address = toFrameByte(addressText.toStdString());
    if (!address) {
        refuse({QStringLiteral("Address"), 0, 255});
        return;
    }
    pollTimer_.stop();
    if (sendAll(*address, std::get<std::vector<RegisterWrite>>(writes))) {
        flags_.arm(flag);
    }
    pollTimer_.start();
}

void WriteTransaction::refuse(const FieldRefusal& refusal) {
    messages_.showMessage(QStringLiteral("%1 的数值必须在 %2 到 %3 之间, 没有发送任何命令\n"
                                         "(%1 must be a number from %2 to %3; nothing was sent.)")
                              .arg(refusal.field)
                              .arg(refusal.lowest)
                              .arg(refusal.highest));
}

// Stops at the first frame the port does not take: the rest would only pile onto a dead
// line, and the technician must know the instrument may hold part of the command.
bool WriteTransaction::sendAll(std::uint8_t address, const std::vector<RegisterWrite>& writes) {
    for (const auto& write : writes) {
        const auto frame = buildWriteRequest(address, write.registerNumber, write.value);
        comm_.setInBufferCount(0);
        if (!comm_.output(frame)) {
            const QString device = comm_.device();
            const QString reason = comm_.lastErrorText();
            comm_.setPortOpen(false);
            portFailure_.report(
                QStringLiteral("串口发送失败, 命令可能不完整: %1\n(Sending to %1 failed: %2. The "
                               "port is closed and the instrument may have received only part "
                               "of the command.)")
                    .arg(device, reason));
            return false;
        }
    }
    return true;
}

} // namespace tirno
