#pragma once

#include <QSize>
#include <memory>

class QScrollArea;
class QWidget;

namespace tirno {

// Room kept around a window for the window manager's title bar and borders, which are not
// known before the window is first shown.
inline constexpr QSize WindowDecorationAllowance{16, 48};

enum class ScreenFit {
    Whole,    // the window is its own top-level, as designed
    Scrolled, // the window lies in a scroll area the size of the screen
};

// How a window whose frame (decorations included) takes `frame` is shown on a screen whose
// available area (without task bars and docks) is `available`; both in device-independent
// pixels. A frame too wide or too tall by a single pixel is scrolled.
ScreenFit screenFitFor(QSize frame, QSize available);

// Shows a fixed-size window so that all of it can be reached on the screen it opens on. The
// panel is drawn for 96 dpi; scaled for a denser screen it may outgrow a small one, and a
// window manager then leaves its bottom rows (the counters, the correction table) off the
// screen with no way to reach them. There the window is shown inside a scroll area titled as
// it is, which takes the screen's available area; everywhere else it is shown as it is.
//
// The window must outlive this object, which hands it back to no parent when it goes.
class ScreenFittedWindow {
public:
    explicit ScreenFittedWindow(QWidget& window);
    ~ScreenFittedWindow();
    ScreenFittedWindow(const ScreenFittedWindow&) = delete;
    ScreenFittedWindow& operator=(const ScreenFittedWindow&) = delete;

    // The top-level widget shown: the window itself or the scroll area holding it.
    QWidget& topLevel() const;

private:
    QWidget& window_;
    std::unique_ptr<QScrollArea> scrollArea_;
};

} // namespace tirno
