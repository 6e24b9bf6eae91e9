#pragma once

#include "session/message_sink.h"

#include <QStringList>

namespace tirno::testing {

// Records the messages the panel would show in modal boxes, so no test blocks on one.
class RecordingMessageSink final : public MessageSink {
public:
    void showMessage(const QString& text) override { messages << text; }
    QStringList messages;
};

} // namespace tirno::testing
