#pragma once

#include "reading_fields.h"
#include "session/command_record.h"

#include <QDateTime>
#include <optional>
#include <vector>

namespace tirno {

// Whether the instrument took what a settings "SAVE" or a correction "SAVE" wrote: each value
// that went out against what the replies after the command report in its place (the
// settings block registers, or the six correction values of the range being worked on).
//
// The first reply may have left the instrument before it applied the store, so a difference
// counts only when it persists: the check is confirmed by the first reply that shows every
// value written, and decided against when the first DecidingReplies replies all differ.
class WriteCheck {
public:
    enum class Verdict {
        Pending,     // fewer replies than it takes to decide
        Confirmed,   // a reply showed every value written
        Differs,     // the replies went on showing other values
        Interrupted, // a later command changed what the replies show before a decision
    };

    struct Value {
        const ReadingField* field;
        std::uint16_t written;
        WriteAnswer answer; // the instrument's answer to the write
        std::uint8_t exceptionCode;
        std::optional<std::int64_t> reported; // as the last reply seen holds it
        bool matches() const { return reported == written; }
    };

    static constexpr int DecidingReplies = 3;

    // The check of a settings or correction "SAVE" over the values of its writes that went
    // out; none for the other buttons, or when no value went out.
    static std::optional<WriteCheck> of(const CommandRecord& command);

    CommandButton button() const { return button_; }
    // A reply accepted after the command ended, at `time`. True when it decided the check.
    bool observe(const ReadingView& reply, const QDateTime& time);
    // Whether a later command `button` writes the values checked, or changes what the
    // replies show in their place (a gather shows another range).
    bool isUpsetBy(CommandButton button) const;
    // The later command came before a decision: the check ends undecided.
    void interrupt(CommandButton by, const QDateTime& time);

    Verdict verdict() const { return verdict_; }
    int replies() const { return replies_; }
    const QDateTime& decidedAt() const { return decidedAt_; }
    const std::vector<Value>& values() const { return values_; }
    // The button of the command that interrupted it.
    std::optional<CommandButton> interruptedBy() const { return interruptedBy_; }

    // The values that differ although the instrument did not refuse their writes, in the
    // panel's language: "DS_H 3000
    // where 1000 was written, DS_L 0 where 5 was written"; empty when there are none. A
    // refused write was told to the technician when its command ended, with the exception
    // and the fate of the command's other writes; the replies that go on showing the old
    // value only repeat it.
    QString untoldDifferenceText() const;

private:
    CommandButton button_ = CommandButton::SettingsSave;
    std::vector<Value> values_;
    Verdict verdict_ = Verdict::Pending;
    int replies_ = 0;
    QDateTime decidedAt_;
    std::optional<CommandButton> interruptedBy_;
};

// "pending", "confirmed", "differs", "interrupted".
QString verdictName(WriteCheck::Verdict verdict);

} // namespace tirno
