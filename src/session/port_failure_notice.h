#pragma once

#include "message_sink.h"

namespace tirno {

// Tells the technician about a failing port once: a vanished adapter can make both the
// receive side and a write command notice the failure, and one message is enough.
class PortFailureNotice {
public:
    explicit PortFailureNotice(MessageSink& messages) : messages_(messages) {}

    // Shows `text` unless a failure was already reported since the port last opened.
    void report(const QString& text);
    void portOpened() { reported_ = false; }

private:
    MessageSink& messages_;
    bool reported_ = false;
};

} // namespace tirno
