#include "write_check.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>

namespace tirno {

std::optional<WriteCheck> WriteCheck::of(const CommandRecord& command) {
    if (command.button != CommandButton::SettingsSave &&
        command.button != CommandButton::CorrectionSave) {
        return std::nullopt;
    }
    WriteCheck check;
    check.button_ = command.button;
    for (const WriteOutcome& outcome : command.writes) {
        const ReadingField* field = fieldWrittenBy(outcome.write.registerNumber);
        if (field && outcome.answer != WriteAnswer::NotSent) {
            check.values_.push_back(
                {field, outcome.write.value, outcome.answer, outcome.exceptionCode, std::nullopt});
        }
    }
    if (check.values_.empty()) {
        return std::nullopt;
    }
    return check;
}

bool WriteCheck::observe(const ReadingView& reply, const QDateTime& time) {
    if (verdict_ != Verdict::Pending) {
        return false;
    }
    ++replies_;
    for (Value& value : values_) {
        value.reported = value.field->rawValueOf(reply);
    }
    if (std::ranges::all_of(values_, &Value::matches)) {
        verdict_ = Verdict::Confirmed;
    } else if (replies_ >= DecidingReplies) {
        verdict_ = Verdict::Differs;
    } else {
        return false;
    }
    decidedAt_ = time;
    return true;
}

bool WriteCheck::isUpsetBy(CommandButton button) const {
    switch (button) {
    case CommandButton::SettingsSave:
        return button_ == CommandButton::SettingsSave;
    case CommandButton::Gather:
    case CommandButton::CorrectionSave:
        return button_ == CommandButton::CorrectionSave;
    case CommandButton::SaveAll:
        return true;
    case CommandButton::TuningClear:
    case CommandButton::TuningReset:
        break;
    }
    return false;
}

void WriteCheck::interrupt(CommandButton by, const QDateTime& time) {
    if (verdict_ == Verdict::Pending) {
        verdict_ = Verdict::Interrupted;
        interruptedBy_ = by;
        decidedAt_ = time;
    }
}

QString WriteCheck::untoldDifferenceText() const {
    QStringList differences;
    for (const Value& value : values_) {
        if (value.reported && !value.matches() && value.answer != WriteAnswer::Refused) {
            differences << QCoreApplication::translate("tirno::WriteCheck",
                                                       "%1 %2 where %3 was written")
                               .arg(QCoreApplication::translate(ReadingFieldContext,
                                                                value.field->caption))
                               .arg(*value.reported)
                               .arg(value.written);
        }
    }
    return differences.join(QStringLiteral(", "));
}

QString verdictName(WriteCheck::Verdict verdict) {
    switch (verdict) {
    case WriteCheck::Verdict::Pending:
        return QStringLiteral("pending");
    case WriteCheck::Verdict::Confirmed:
        return QStringLiteral("confirmed");
    case WriteCheck::Verdict::Differs:
        return QStringLiteral("differs");
    case WriteCheck::Verdict::Interrupted:
        return QStringLiteral("interrupted");
    }
    return {};
}

} // namespace tirno
