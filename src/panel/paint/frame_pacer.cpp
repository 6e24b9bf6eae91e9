#include "frame_pacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>

namespace tirno {
namespace {

constexpr std::chrono::milliseconds DrawingAllowance{1};

} // namespace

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
    const bool quiet = sinceDrawn >= frame_;
    if (drawingHeld_ || quiet || spareDrawing_) {
        spareDrawing_ = quiet && !drawingHeld_;
        held_.stop();
        sinceDrawn_.start();
        return false;
    }
    // The timer counts whole milliseconds and may fire a little late, and drawing takes its
    // own time: the held drawing starts early enough to be on the screen within the frame.
    if (!held_.isActive()) {
        const auto wait =
            std::chrono::floor<std::chrono::milliseconds>(frame_ - sinceDrawn) - DrawingAllowance;
        held_.start(std::max(wait, std::chrono::milliseconds(0)));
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
