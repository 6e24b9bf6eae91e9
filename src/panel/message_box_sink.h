#pragma once

#include "session/message_sink.h"

#include <QWidget>

namespace tirno {

// Shows each message in a box with an OK button, captioned with the window title, modal to
// the window it belongs to.
class MessageBoxSink final : public MessageSink {
public:
    void setParent(QWidget* parent) { parent_ = parent; }
    void showMessage(const QString& text) override;

private:
    QWidget* parent_ = nullptr;
};

} // namespace tirno
