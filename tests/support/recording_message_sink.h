#pragma once

#include "session/message_sink.h"

#include <QStringList>
#include <functional>

namespace tirno::testing {

// Records the messages the panel would show. A real box may run an event loop of its own
// while it is up, in which timers fire and the port reports; `whileShown`, when set, runs
// inside showMessage to stand for that, so a test can let events happen "under the box".
class RecordingMessageSink final : public MessageSink {
public:
    void showMessage(const QString& text) override {
        messages << text;
        if (whileShown) {
            whileShown();
        }
    }
    QStringList messages;
    std::function<void()> whileShown;
};

} // namespace tirno::testing
