#pragma once

#include <QString>

namespace tirno {

// Where the panel's messages to the technician go: a modal box with an OK button in the
// program, a recorder in tests.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void showMessage(const QString& text) = 0;
};

} // namespace tirno
