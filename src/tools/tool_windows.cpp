#include "tool_windows.h"

#include "link/traffic/line_watch.h"
#include "link/traffic/traffic_tap.h"
#include "tool_placement.h"

#include <QCoreApplication>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <utility>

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

bool onScreen(const QWidget& window) {
    return window.windowHandle() != nullptr && window.windowHandle()->isExposed();
}

// A window on the screen has the frame its window manager gave it (none without one); before
// that its frame is taken to add `decoration` to its size.
QRect frameOf(const QWidget& window, QSize decoration) {
    return onScreen(window) ? window.frameGeometry()
                            : QRect(window.pos(), window.size() + decoration);
}

// Runs `then` once, when `watched` has been put on the screen. A window manager frames a
// window before it maps it, so from then on the window's frame is the real one. A window
// kept off the screen (started minimised) holds nothing up for longer than `MostWaitMs`.
// Belongs to `owner`: gone with it, it runs nothing.
class WhenOnScreen final : public QObject {
public:
    static constexpr int MostWaitMs = 2000;

    WhenOnScreen(QWindow& watched, QObject& owner, std::function<void()> then)
        : QObject(&owner), watched_(&watched), then_(std::move(then)) {
        watched.installEventFilter(this);
        QTimer::singleShot(MostWaitMs, this, [this] { run(); });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == watched_ && event->type() == QEvent::Expose && !due_) {
            due_ = true;
            // Looked at once Qt has taken the event in.
            QTimer::singleShot(0, this, [this] { runIfOnScreen(); });
        }
        return false;
    }

private:
    void runIfOnScreen() {
        due_ = false;
        if (watched_ && watched_->isExposed()) {
            run();
        }
    }

    void run() {
        if (!then_) {
            return;
        }
        if (watched_) {
            watched_->removeEventFilter(this);
        }
        const std::function<void()> then = std::exchange(then_, nullptr);
        deleteLater();
        then();
    }

    QPointer<QWindow> watched_;
    std::function<void()> then_;
    bool due_ = false;
};

void whenOnScreen(QWidget& window, QObject& owner, std::function<void()> then) {
    if (!window.isVisible() || onScreen(window)) {
        then();
        return;
    }
    new WhenOnScreen(*window.windowHandle(), owner, std::move(then));
}

} // namespace

void ToolWindows::placeBeside(QWidget& panel, QSize decoration, int rowsKept) {
    panel_ = &panel;
    decoration_ = decoration;
    rowsKept_ = rowsKept;
}

// The panel's place is known only once it is on the screen; until then the tool waits.
// A window manager may frame the tool otherwise than the panel (a resize handle that a
// window of fixed size lacks): once the tool is on the screen it is placed again by its
// own frame, which is then taken for the tools opened after it.
void ToolWindows::showFirstTime(QWidget& tool) {
    if (!panel_) {
        bringUp(tool);
        return;
    }
    waiting_.push_back(&tool);
    if (waiting_.size() > 1) {
        return;
    }
    // In the order they were opened, as the first makes no room for the second.
    whenOnScreen(*panel_, tool, [this] {
        const std::vector<QWidget*> waiting = std::exchange(waiting_, {});
        for (QWidget* each : waiting) {
            showPlaced(*each);
        }
    });
}

void ToolWindows::showPlaced(QWidget& tool) {
    const QSize expected =
        toolDecoration_.value_or(frameOf(*panel_, decoration_).size() - panel_->size());
    placeByFrame(tool, expected);
    bringUp(tool);
    whenOnScreen(tool, tool, [this, &tool, expected] {
        const QSize decoration = tool.frameGeometry().size() - tool.size();
        toolDecoration_ = decoration;
        if (decoration != expected) {
            placeByFrame(tool, decoration);
        }
    });
}

// A tool makes room for the tools opened before it, not for those opened after it.
void ToolWindows::placeByFrame(QWidget& tool, QSize decoration) {
    if (!panel_) {
        return;
    }
    const QRect panel = frameOf(*panel_, decoration_);
    // The title bar, where the line's verdict shows, and the panel's upper rows.
    const int keptBottom = panel_->geometry().top() + rowsKept_ - 1;
    const QRect kept =
        rowsKept_ > 0 ? QRect(panel.topLeft(), QPoint(panel.right(), keptBottom)) & panel : QRect();
    if (std::find(placed_.begin(), placed_.end(), &tool) == placed_.end()) {
        placed_.push_back(&tool);
    }
    QList<QRect> others;
    for (QWidget* other : placed_) {
        if (other == &tool) {
            break;
        }
        if (other->isVisible()) {
            others << frameOf(*other, decoration);
        }
    }
    const QRect available = panel_->screen()->availableGeometry();
    // Its layout is not in force before it is shown: a size below what its contents need
    // grows then, so it is placed at the size it will have.
    const QSize size = toolWindowSize(tool.size().expandedTo(tool.minimumSizeHint()),
                                      tool.minimumSizeHint(), decoration, available, panel, kept);
    tool.setScreen(panel_->screen());
    tool.resize(size);
    tool.move(toolWindowPlace(panel, kept, size + decoration, available, others));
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
        showFirstTime(*monitor_);
        return;
    }
    bringUp(*monitor_);
}

void ToolWindows::openTrend() {
    if (!trend_) {
        trend_ = std::make_unique<TrendWindow>();
        tap_.addObserver(*trend_);
        showFirstTime(*trend_);
        return;
    }
    bringUp(*trend_);
}

void ToolWindows::openFinder() {
    if (finder_ == nullptr) {
        return;
    }
    if (!find_) {
        find_ = std::make_unique<FindInstrumentWindow>(*finder_);
        showFirstTime(*find_);
        return;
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
