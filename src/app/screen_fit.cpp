#include "screen_fit.h"

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

namespace tirno {

ScreenFit screenFitFor(QSize frame, QSize available) {
    return frame.width() <= available.width() && frame.height() <= available.height()
               ? ScreenFit::Whole
               : ScreenFit::Scrolled;
}

namespace {

// As large as the screen allows, and no larger than the window and its scroll bars need.
QSize scrollAreaSize(const QScrollArea& area, QSize window, QSize available) {
    const int scrollBar = area.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &area);
    const int frame = 2 * area.frameWidth();
    const QSize whole = window + QSize(scrollBar + frame, scrollBar + frame);
    return whole.boundedTo(available - WindowDecorationAllowance);
}

} // namespace

ScreenFittedWindow::ScreenFittedWindow(QWidget& window) : window_(window) {
    const QRect available = window.screen()->availableGeometry();
    if (screenFitFor(window.size() + WindowDecorationAllowance, available.size()) ==
        ScreenFit::Whole) {
        window.show();
        return;
    }
    scrollArea_ = std::make_unique<QScrollArea>();
    scrollArea_->setScreen(window.screen());
    // The title tells of a lost port and of the line: the frame around the panel shows it.
    scrollArea_->setWindowTitle(window.windowTitle());
    QObject::connect(&window, &QWidget::windowTitleChanged, scrollArea_.get(),
                     &QWidget::setWindowTitle);
    scrollArea_->setWidget(&window);
    scrollArea_->resize(scrollAreaSize(*scrollArea_, window.size(), available.size()));
    scrollArea_->move(available.topLeft());
    scrollArea_->show();
}

ScreenFittedWindow::~ScreenFittedWindow() {
    if (scrollArea_) {
        // The scroll area would delete the window, which its owner deletes.
        scrollArea_->takeWidget();
    }
}

QWidget& ScreenFittedWindow::topLevel() const {
    return scrollArea_ ? static_cast<QWidget&>(*scrollArea_) : window_;
}

} // namespace tirno
