#pragma once

// A command observer that keeps every record the session hands it, in order.

#include "session/command_record.h"

#include <vector>

namespace tirno::testing {

struct RecordingCommands final : CommandObserver {
    void commandEnded(const CommandRecord& record) override { records.push_back(record); }
    std::vector<CommandRecord> records;
};

} // namespace tirno::testing
