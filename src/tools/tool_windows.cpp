#include "tool_windows.h"

#include "link/line_watch.h"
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

// From then on the monitor follows the line's notes and the port's events by itself.
void ToolWindows::openMonitor() {
    if (!monitor_) {
        monitor_ = std::make_unique<TrafficMonitorWindow>();
        monitor_->setFileNotice(fileNotice_);
        const LineVerdict verdict = line_ != nullptr ? line_->verdict() : LineVerdict{};
        monitor_->showLine(verdict.state != LineState::Unknown || tap_.portOpen()
                               ? lineVerdictText(verdict)
                               : QStringLiteral("port closed"));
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

void ToolWindows::openFinder() {
    if (finder_ == nullptr) {
        return;
    }
    if (!find_) {
        find_ = std::make_unique<FindInstrumentWindow>(*finder_);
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
