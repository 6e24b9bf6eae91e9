#include "refused_write_message.h"

#include "protocol/frame_verdict.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>

namespace tirno {
namespace {

struct RefusedWriteMessage {
    Q_DECLARE_TR_FUNCTIONS(tirno::RefusedWriteMessage)
};

QString refusalOf(const WriteOutcome& write) {
    return RefusedWriteMessage::tr("%1 (register %2 <- %3): exception %4, %5")
        .arg(write.field)
        .arg(write.write.registerNumber)
        .arg(write.write.value)
        .arg(write.exceptionCode, 2, 16, QLatin1Char('0'))
        .arg(QString::fromStdString(exceptionCodeText(write.exceptionCode)));
}

QString othersOf(const CommandRecord& command) {
    const auto count = [&](WriteAnswer answer) {
        return std::ranges::count_if(command.writes,
                                     [&](const WriteOutcome& w) { return w.answer == answer; });
    };
    const auto accepted = count(WriteAnswer::Accepted);
    const auto unanswered = count(WriteAnswer::NoAnswer);
    const auto notSent = count(WriteAnswer::NotSent);
    if (accepted + unanswered + notSent == 0) {
        return RefusedWriteMessage::tr("The command has no other writes.");
    }
    if (unanswered + notSent == 0) {
        return RefusedWriteMessage::tr("The command's other writes were applied: the instrument "
                                       "accepted all %1.")
            .arg(accepted);
    }
    return RefusedWriteMessage::tr("Of the command's other writes, the instrument accepted %1; "
                                   "%2 got no answer and %3 were not sent.")
        .arg(accepted)
        .arg(unanswered)
        .arg(notSent);
}

} // namespace

std::optional<QString> refusedWriteMessage(const CommandRecord& command) {
    QStringList refusals;
    for (const WriteOutcome& write : command.writes) {
        if (write.answer == WriteAnswer::Refused) {
            refusals << refusalOf(write);
        }
    }
    if (refusals.isEmpty()) {
        return std::nullopt;
    }
    const QString button = commandButtonName(command.button);
    return RefusedWriteMessage::tr(
               "仪表拒绝了 %1 的写入\n(The instrument refused %2 of %3: %4. %5)")
        .arg(button)
        .arg(refusals.size() == 1 ? RefusedWriteMessage::tr("a write")
                                  : RefusedWriteMessage::tr("writes"))
        .arg(button)
        .arg(refusals.join(QStringLiteral("; ")))
        .arg(othersOf(command));
}

} // namespace tirno
