#include "frame_pacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace tirno {

FramePacer::FramePacer(QWidget& window, std::chrono::nanoseconds frame)
    : QObject(&window), window_(window), frame_(frame) {
    held_.setSingleShot(true);
    held_.setTimerType(Qt::PreciseTimer);
    connect(&held_, &QTimer::timeout, this, &FramePacer::drawHeld);
    window.installEventFilter(this);
}

// Qt asks for one update at a time and asks again only after it has drawn, so a held
// request stands for every change until the frame is over.
bool FramePacer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &window_ || event->type() != QEvent::UpdateRequest) {
        return false;
    }
    const auto sinceDrawn =
        sinceDrawn_.isValid() ? std::chrono::nanoseconds(sinceDrawn_.nsecsElapsed()) : frame_;
    if (drawingHeld_ || sinceDrawn >= frame_) {
        held_.stop();
        sinceDrawn_.start();
        return false;
    }
    // The timer counts whole milliseconds; rounding down keeps a held change within the
    // frame when the timer fires a little late.
    if (!held_.isActive()) {
        held_.start(std::chrono::floor<std::chrono::milliseconds>(frame_ - sinceDrawn));
    }
    return true;
}

void FramePacer::drawHeld() {
    drawingHeld_ = true;
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&window_, &request);
    drawingHeld_ = false;
}

} // namespace tirno
