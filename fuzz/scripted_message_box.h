#pragma once

// A message box that may stay up for a while: `whileUp` runs inside showMessage, where the
// fuzzer lets time pass, bytes arrive and the device go and come back, as they do under a
// real box the technician has not closed yet.

#include "session/message_sink.h"

#include <functional>

namespace tirno::fuzzing {

class ScriptedMessageBox final : public MessageSink {
public:
    void showMessage(const QString& text) override {
        ++shown;
        if (whileUp) {
            whileUp(text);
        }
    }

    int shown = 0;
    std::function<void(const QString&)> whileUp;
};

} // namespace tirno::fuzzing
