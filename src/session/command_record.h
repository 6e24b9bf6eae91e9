#pragma once

// What one write command did on the line, as the session tells its CommandObserver once the
// command has ended: which button, each register written with its value and the field it
// came from, and what the instrument answered to each write.

#include "refresh_flags.h"
#include "register_write.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

namespace tirno {

// The six buttons that write to the instrument.
enum class CommandButton {
    TuningClear,
    TuningReset,
    SettingsSave,
    Gather,
    CorrectionSave,
    SaveAll
};

// The button as the technician knows it: "CLEAR", "RESET", "settings SAVE", "gather",
// "correction SAVE", "SAVE_ALL".
QString commandButtonName(CommandButton button);

enum class WriteAnswer {
    Accepted, // the instrument echoed the request, as a function-6 answer does
    Refused,  // an exception reply; exceptionCode says why
    NoAnswer, // nothing (or nothing recognisable) came back in the write's line time
    NotSent,  // the command was cut short (port closed or lost) before this write went out
};

struct WriteOutcome {
    RegisterWrite write;
    // The field or register the value came from: "DS_H", "ONE, upper row", "command".
    QString field;
    WriteAnswer answer = WriteAnswer::NoAnswer;
    std::uint8_t exceptionCode = 0; // set when answer is Refused
};

struct CommandRecord {
    CommandButton button;
    QDateTime clickedAt; // UTC
    std::uint8_t address = 0;
    RefreshFlag flag = RefreshFlag::None;
    std::vector<WriteOutcome> writes;
    // False when the port closed or was lost before every write went out.
    bool complete = true;
};

class CommandObserver {
public:
    virtual ~CommandObserver() = default;
    // Once per command, after its last write's answer came or could no longer come.
    virtual void commandEnded(const CommandRecord& record) = 0;
};

} // namespace tirno
