#pragma once

#include "command_record.h"

#include <QString>
#include <optional>

namespace tirno {

// What the technician is told when the instrument refused writes of a command with an
// exception reply: the button, each refused field and register with the exception in words,
// and what became of the command's other writes. std::nullopt when nothing was refused.
std::optional<QString> refusedWriteMessage(const CommandRecord& command);

} // namespace tirno
