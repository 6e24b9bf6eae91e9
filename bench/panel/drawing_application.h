#pragma once

#include <QApplication>
#include <functional>

namespace tirno::bench {

// The application, telling when it has drawn: after an update request or an expose event
// during which some widget painted, the backing store has been flushed to the X server, which
// is as close to "on the screen" as the panel's process can see.
class DrawingApplication : public QApplication {
    Q_OBJECT
public:
    using QApplication::QApplication;

    // Called after every drawing; empty: nothing is called.
    void setAfterDrawing(std::function<void()> afterDrawing) {
        afterDrawing_ = std::move(afterDrawing);
    }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    std::function<void()> afterDrawing_;
    bool painted_ = false;
    int drawingDepth_ = 0;
};

} // namespace tirno::bench
