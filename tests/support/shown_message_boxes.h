#pragma once

// The program's own message boxes, with each text recorded: a window test meets the box a
// technician would, modal to the window and left up until the test closes it, instead of a
// recorder that returns at once.

#include "panel/message_box_sink.h"

#include <QStringList>

namespace tirno::testing {

class ShownMessageBoxes final : public MessageSink {
public:
    void setParent(QWidget* parent) { boxes_.setParent(parent); }
    void showMessage(const QString& text) override {
        messages << text;
        boxes_.showMessage(text);
    }
    // The boxes up now, oldest first.
    static QStringList textsUp();
    // Clicks OK on every box up, as the technician would; returns how many there were.
    static int closeAll();

    QStringList messages;

private:
    MessageBoxSink boxes_;
};

} // namespace tirno::testing
