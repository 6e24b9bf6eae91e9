// The group frames as the screen shows them, in the window the panel opens in: whole or in
// its scroll area, on the one screen of the offscreen platform's configuration, at the scale
// factor the test is run with (QT_SCALE_FACTOR), also after scrolling. The pixels are the
// screen's, as the platform composes its windows from what they painted. TIRNO_TEST_SCROLLED says
// whether the run expects the scroll area, so that a run meant for it cannot pass without it.

#include "app/screen_fit.h"
#include "panel/control_table.h"
#include "panel/dashed_frame.h"
#include "panel/panel_controls.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>
#include <algorithm>
#include <cmath>

namespace tirno {
namespace {

struct Edge {
    const char* name;
    double share; // of its device pixels drawn in its colour
};

// Share of one edge's device pixels in the frame's colour, on the device row (or column)
// nearest `from` where most are: a one-pixel line scaled by 1.5 covers one or two device
// rows, and where the platform puts a window on its screen is known to a device pixel or
// two. No other line of a frame's colour runs within three device pixels of an edge.
double drawnShare(const QImage& image, QPoint from, QPoint step, int length, QPoint across,
                  const QColor& colour) {
    int best = 0;
    for (int offset = -3; offset <= 3; ++offset) {
        int drawn = 0;
        for (int i = 0; i < length; ++i) {
            drawn += image.pixelColor(from + offset * across + i * step) == colour;
        }
        best = std::max(best, drawn);
    }
    return double(best) / length;
}

// The screen once `window` has been drawn: painting may wait for the next screen frame (the
// panel paces its drawing), so the screen is taken again until the window's part of it stays
// the same. Around its windows the offscreen screen holds whatever its memory held.
QImage settledScreen(QScreen& screen, const QWidget& window) {
    const qreal ratio = screen.devicePixelRatio();
    // Inside its edges, which fall on a device pixel either way.
    const QRect part =
        QRect((window.mapToGlobal(QPoint(0, 0)) - screen.geometry().topLeft()) * ratio,
              window.size() * ratio)
            .adjusted(2, 2, -2, -2);
    QImage last = screen.grabWindow(0).toImage();
    for (int attempt = 0; attempt < 100; ++attempt) {
        QTest::qWait(20);
        QImage now = screen.grabWindow(0).toImage();
        const bool same = now.copy(part) == last.copy(part);
        last = std::move(now);
        if (same) {
            break;
        }
    }
    return last;
}

} // namespace

class DashedFramesTest : public QObject {
    Q_OBJECT
private slots:
    void everyFrameKeepsItsFourEdges() {
        QScreen* screen = QGuiApplication::primaryScreen();
        QWidget panel;
        buildPanelControls(panel);
        panel.setScreen(screen);
        panel.move(screen->availableGeometry().topLeft());
        const ScreenFittedWindow shown(panel);
        QWidget& topLevel = shown.topLevel();
        QVERIFY(QTest::qWaitForWindowExposed(&topLevel));

        auto* area = qobject_cast<QScrollArea*>(&topLevel);
        QCOMPARE(area != nullptr, qEnvironmentVariable("TIRNO_TEST_SCROLLED") == "yes");
        QList<QPoint> scrolls{{0, 0}};
        if (area != nullptr) {
            const int h = area->horizontalScrollBar()->maximum();
            const int v = area->verticalScrollBar()->maximum();
            scrolls << QPoint(1, 1) << QPoint(h / 2, v / 2) << QPoint(h / 2 + 1, v / 2 + 1)
                    << QPoint(h, v);
        }
        QStringList missing;
        for (const QPoint scroll : scrolls) {
            if (area != nullptr) {
                area->horizontalScrollBar()->setValue(scroll.x());
                area->verticalScrollBar()->setValue(scroll.y());
            }
            const QImage image = settledScreen(*screen, topLevel);
            const qreal ratio = image.devicePixelRatio();

            // What of the panel the window shows: all of it, or what the viewport holds.
            const QWidget& view = area != nullptr ? *area->viewport() : panel;
            const QRect visible(panel.mapFrom(&view, QPoint(0, 0)), view.size());
            for (const GroupFrameSpec& spec : groupFrameTable()) {
                const QRect frame = spec.frame;
                if (!visible.contains(frame)) {
                    continue;
                }
                // Where the frame's first and last rows and columns begin in the screen's
                // device pixels.
                const auto device = [&](QPoint at) {
                    const QPointF scaled =
                        QPointF(panel.mapToGlobal(at) - screen->geometry().topLeft()) * ratio;
                    return QPoint(int(std::floor(scaled.x())), int(std::floor(scaled.y())));
                };
                const int left = device(frame.topLeft()).x();
                const int top = device(frame.topLeft()).y();
                const int right = device(frame.bottomRight()).x();
                const int bottom = device(frame.bottomRight()).y();
                const int width = right - left + 1;
                const int height = bottom - top + 1;
                const Edge edges[] = {
                    {"top", drawnShare(image, {left, top}, {1, 0}, width, {0, 1}, spec.colour)},
                    {"left", drawnShare(image, {left, top}, {0, 1}, height, {1, 0}, spec.colour)},
                    {"bottom",
                     drawnShare(image, {left, bottom}, {1, 0}, width, {0, 1}, spec.colour)},
                    {"right",
                     drawnShare(image, {right, top}, {0, 1}, height, {1, 0}, spec.rightSideColour)},
                };
                for (const Edge& edge : edges) {
                    if (edge.share <= 0.4) {
                        missing << QStringLiteral("%1 %2 edge at scroll (%3, %4): %5 drawn")
                                       .arg(QLatin1String(spec.name), QLatin1String(edge.name))
                                       .arg(scroll.x())
                                       .arg(scroll.y())
                                       .arg(edge.share, 0, 'f', 2);
                    }
                }
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("; "))));
    }
};

} // namespace tirno

QTEST_MAIN(tirno::DashedFramesTest)
#include "dashed_frames_test.moc"
