#pragma once

// What each write button sends, as pure functions of the fields it reads. Every value is
// checked before anything is sent, so the instrument never receives half a settings set
// or half a correction table.

#include "register_write.h"

#include <array>
#include <optional>

namespace tirno {

// "CLEAR" and "RESET": one command code to the command register.
WriteList commandWrites(std::uint16_t code);

// Settings "SAVE": DS_H, DS_L, BAUD and ADD to registers 5..8, then Store.
WriteList settingsSaveWrites(const QString& dsHigh, const QString& dsLow, const QString& baud,
                             const QString& address);

// Correction "SAVE": the six correction fields (Text11..Text16) to registers 11..16,
// then Store.
WriteList correctionSaveWrites(const std::array<QString, 6>& correctionTexts);

// The field a written register's value comes from, as the technician knows it: "DS_H",
// "ONE, upper row", "command" for the command register.
QString writtenFieldName(std::uint16_t registerNumber);

// "gather": the code of the first ticked range box ("R_1" gives 40, "R_5" 44);
// std::nullopt when none is ticked.
std::optional<std::uint16_t> gatherCode(const std::array<bool, 5>& rangeTicked);

} // namespace tirno
