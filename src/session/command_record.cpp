/*
 * Maps each command button to its fixed display name.
 */
#include "command_record.h"

namespace tirno {

QString commandButtonName(CommandButton button) {
    switch (button) {
    case CommandButton::TuningClear:
        return QStringLiteral("CLEAR");
    case CommandButton::TuningReset:
        return QStringLiteral("RESET");
    case CommandButton::SettingsSave:
        return QStringLiteral("settings SAVE");
    case CommandButton::Gather:
        return QStringLiteral("gather");
    case CommandButton::CorrectionSave:
        return QStringLiteral("correction SAVE");
    case CommandButton::SaveAll:
        return QStringLiteral("SAVE_ALL");
    }
    // Reached only by a value outside the enumerators. Having no default lets the compiler warn
    // when a new button lacks a name.
    return {};
}

} // namespace tirno
