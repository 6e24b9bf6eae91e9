#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>

class QWidget;

namespace tirno {

// Draws the window at most once per screen frame while it changes faster than that. A poll
// changes the lamp twice (red with the request, green with the reply) and the counters and
// readings once, and each drawing costs a paint, a copy to the display server and a round
// trip to it; at Delay 10 that was two drawings per poll, more than three times what a 60 Hz
// screen can show.
//
// The pacer holds the window's update requests. After a frame without drawing, the next two
// are let through at once, so that a request and the reply that follows it within the frame
// are each on the screen at once, as without the pacer; any later one is drawn when a frame
// has passed since the last drawing, together with whatever else changed meanwhile. Nothing
// the window shows is then older than a frame.
class FramePacer : public QObject {
    Q_OBJECT
public:
    // A 60 Hz screen's frame.
    static constexpr std::chrono::nanoseconds ScreenFrame{16'666'667};

    // Paces `window` (a top-level widget), of which the pacer becomes a child.
    explicit FramePacer(QWidget& window, std::chrono::nanoseconds frame = ScreenFrame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void drawHeld();

    QWidget& window_;
    std::chrono::nanoseconds frame_;
    QElapsedTimer sinceDrawn_;
    QTimer held_;
    bool drawingHeld_ = false;
    bool spareDrawing_ = false;
};

} // namespace tirno
