#pragma once

// Write commands as the session tells its CommandObserver of them, built by hand: each
// register written with its value and field, and the instrument's answer to it.

#include "session/command_record.h"
#include "traffic_events.h"

#include <initializer_list>

namespace tirno::testing {

inline WriteOutcome writeOf(std::uint16_t registerNumber, std::uint16_t value, const char* field,
                            WriteAnswer answer = WriteAnswer::Accepted,
                            std::uint8_t exceptionCode = 0) {
    return {{registerNumber, value}, QString::fromUtf8(field), answer, exceptionCode};
}

inline WriteOutcome storeWrite(WriteAnswer answer = WriteAnswer::Accepted) {
    return writeOf(10, 66, "command", answer);
}

inline CommandRecord commandOf(CommandButton button, std::vector<WriteOutcome> writes,
                               const QDateTime& clickedAt = moment(), std::uint8_t address = 1) {
    CommandRecord command{button, clickedAt.toUTC(), address, RefreshFlag::None, std::move(writes),
                          true};
    for (const WriteOutcome& write : command.writes) {
        command.complete = command.complete && write.answer != WriteAnswer::NotSent;
    }
    return command;
}

// Settings "SAVE" of DS_H, DS_L, BAUD and ADD, then the store.
inline CommandRecord settingsSaveOf(std::uint16_t dsHigh, std::uint16_t dsLow, std::uint16_t baud,
                                    std::uint16_t address, const QDateTime& clickedAt = moment()) {
    return commandOf(CommandButton::SettingsSave,
                     {writeOf(5, dsHigh, "DS_H"), writeOf(6, dsLow, "DS_L"),
                      writeOf(7, baud, "BAUD"), writeOf(8, address, "ADD"), storeWrite()},
                     clickedAt);
}

// Correction "SAVE" of the six values "ONE" upper .. "THREE" lower, then the store.
inline CommandRecord correctionSaveOf(const std::array<std::uint16_t, 6>& values,
                                      const QDateTime& clickedAt = moment()) {
    const char* fields[] = {"ONE, upper row", "ONE, lower row",   "TWO, upper row",
                            "TWO, lower row", "THREE, upper row", "THREE, lower row"};
    std::vector<WriteOutcome> writes;
    for (std::size_t i = 0; i < values.size(); ++i) {
        writes.push_back(writeOf(static_cast<std::uint16_t>(11 + i), values[i], fields[i]));
    }
    writes.push_back(storeWrite());
    return commandOf(CommandButton::CorrectionSave, std::move(writes), clickedAt);
}

// "gather" of range 1..5: its code 39 + range to the command register.
inline CommandRecord gatherOf(int range, const QDateTime& clickedAt = moment(),
                              WriteAnswer answer = WriteAnswer::Accepted) {
    return commandOf(CommandButton::Gather,
                     {writeOf(10, static_cast<std::uint16_t>(39 + range), "command", answer)},
                     clickedAt);
}

} // namespace tirno::testing
