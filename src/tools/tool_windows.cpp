#include "tool_windows.h"

#include "link/traffic/line_watch.h"
#include "link/traffic/traffic_tap.h"
#include "tool_placement.h"

#include <QCoreApplication>
#include <QScreen>
#include <QShortcut>

namespace tirno {
namespace {

struct ToolWindowsTexts {
    Q_DECLARE_TR_FUNCTIONS(tirno::ToolWindows)
};

void bringUp(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

QRect frameOf(const QWidget& window, QSize decoration) {
    const QRect frame = window.frameGeometry();
    return frame.size() != window.size() ? frame : QRect(window.pos(), window.size() + decoration);
}

} // namespace

void ToolWindows::placeBeside(QWidget& panel, QSize decoration) {
    panel_ = &panel;
    decoration_ = decoration;
}

void ToolWindows::placeOnFirstOpen(QWidget& tool) {
    if (!panel_) {
        return;
    }
    // The tool is not decorated before it is shown; the panel's decoration, once the window
    // manager has given it one, is the best measure of what the tool's will be.
    const QRect panel = frameOf(*panel_, decoration_);
    const QSize decoration = panel.size() - panel_->size();
    QList<QRect> others;
    for (QWidget* other :
         {static_cast<QWidget*>(monitor_.get()), static_cast<QWidget*>(trend_.get()),
          static_cast<QWidget*>(find_.get())}) {
        if (other != nullptr && other != &tool && other->isVisible()) {
            others << frameOf(*other, decoration);
        }
    }
    // Its layout is not in force before it is shown: a size below what its contents need
    // (the monitor's line of counts) grows then, so it is placed at the size it will have.
    tool.resize(tool.size().expandedTo(tool.minimumSizeHint()));
    tool.setScreen(panel_->screen());
    tool.move(toolWindowPlace(panel, tool.size() + decoration,
                              panel_->screen()->availableGeometry(), others));
}

// From then on the monitor follows the line's notes and the port's events by itself.
void ToolWindows::openMonitor() {
    if (!monitor_) {
        monitor_ = std::make_unique<TrafficMonitorWindow>();
        monitor_->setFileNotice(fileNotice_);
        const LineVerdict verdict = line_ != nullptr ? line_->verdict() : LineVerdict{};
        monitor_->showLine(verdict.state != LineState::Unknown || tap_.portOpen()
                               ? lineVerdictText(verdict)
                               : ToolWindowsTexts::tr("port closed"));
        tap_.addObserver(*monitor_);
        placeOnFirstOpen(*monitor_);
    }
    bringUp(*monitor_);
}

void ToolWindows::openTrend() {
    if (!trend_) {
        trend_ = std::make_unique<TrendWindow>();
        tap_.addObserver(*trend_);
        placeOnFirstOpen(*trend_);
    }
    bringUp(*trend_);
}

void ToolWindows::openFinder() {
    if (finder_ == nullptr) {
        return;
    }
    if (!find_) {
        find_ = std::make_unique<FindInstrumentWindow>(*finder_);
        placeOnFirstOpen(*find_);
    }
    bringUp(*find_);
}

void ToolWindows::addShortcutsTo(QWidget& window) {
    auto* monitor = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), &window);
    QObject::connect(monitor, &QShortcut::activated, [this] { openMonitor(); });
    auto* trend = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_T), &window);
    QObject::connect(trend, &QShortcut::activated, [this] { openTrend(); });
    if (finder_ != nullptr) {
        auto* finder = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), &window);
        QObject::connect(finder, &QShortcut::activated, [this] { openFinder(); });
    }
}

} // namespace tirno
