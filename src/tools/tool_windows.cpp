#include "tool_windows.h"

#include "link/traffic_tap.h"

#include <QShortcut>

namespace tirno {
namespace {

void bringUp(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

void ToolWindows::openMonitor() {
    if (!monitor_) {
        monitor_ = std::make_unique<TrafficMonitorWindow>();
        monitor_->setFileNotice(fileNotice_);
        tap_.addObserver(*monitor_);
    }
    bringUp(*monitor_);
}

void ToolWindows::openTrend() {
    if (!trend_) {
        trend_ = std::make_unique<TrendWindow>();
        tap_.addObserver(*trend_);
    }
    bringUp(*trend_);
}

void ToolWindows::addShortcutsTo(QWidget& window) {
    auto* monitor = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), &window);
    QObject::connect(monitor, &QShortcut::activated, [this] { openMonitor(); });
    auto* trend = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_T), &window);
    QObject::connect(trend, &QShortcut::activated, [this] { openTrend(); });
}

} // namespace tirno
