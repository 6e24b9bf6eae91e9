#include "tool_placement.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <tuple>
#include <vector>

namespace tirno {
namespace {

std::int64_t area(const QRect& rect) {
    return rect.isEmpty() ? 0 : std::int64_t(rect.width()) * rect.height();
}

std::int64_t overlap(const QRect& a, const QRect& b) {
    return area(a.intersected(b));
}

// Keeps `start` so that a span of `length` stays within [low, high]; a span longer than the
// room starts at `low`.
int within(int start, int length, int low, int high) {
    return std::max(low, std::min(start, high - length + 1));
}

std::int64_t squaredDistance(QPoint a, QPoint b) {
    const std::int64_t dx = a.x() - b.x();
    const std::int64_t dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

} // namespace

QPoint toolWindowPlace(QRect panel, QRect panelKept, QSize tool, QRect available,
                       const QList<QRect>& others) {
    // What the tool covers of a window changes its slope only where one of the tool's edges
    // meets one of the window's edges, and within the available area's bounds; a sum of such
    // overlaps is least at one of those places in each direction.
    std::vector<int> xs{available.left(), available.right() - tool.width() + 1};
    std::vector<int> ys{available.top(), available.bottom() - tool.height() + 1};
    QList<QRect> covered = others;
    covered << panel << panelKept;
    for (const QRect& window : covered) {
        for (const int edge : {window.left(), window.right() + 1}) {
            xs.insert(xs.end(), {edge, edge - tool.width()});
        }
        for (const int edge : {window.top(), window.bottom() + 1}) {
            ys.insert(ys.end(), {edge, edge - tool.height()});
        }
    }
    QPoint best = available.topLeft();
    // Compared in this order: the kept part covered, the weighted cover, the distance.
    std::tuple<std::int64_t, std::int64_t, std::int64_t> bestCost{
        std::numeric_limits<std::int64_t>::max(), 0, 0};
    for (const int x : xs) {
        for (const int y : ys) {
            const QRect place(QPoint(within(x, tool.width(), available.left(), available.right()),
                                     within(y, tool.height(), available.top(), available.bottom())),
                              tool);
            std::int64_t cost = 2 * overlap(place, panel);
            for (const QRect& other : others) {
                cost += overlap(place, other);
            }
            const std::tuple placeCost{overlap(place, panelKept), cost,
                                       squaredDistance(place.center(), panel.center())};
            if (placeCost < bestCost) {
                best = place.topLeft();
                bestCost = placeCost;
            }
        }
    }
    return best;
}

QSize toolWindowSize(QSize wanted, QSize minimum, QSize decoration, QRect available, QRect panel,
                     QRect panelKept) {
    QSize size = wanted.boundedTo(available.size() - decoration).expandedTo(minimum);
    const QSize frame = size + decoration;
    const int roomBeside =
        std::max(available.right() - panel.right(), panel.left() - available.left());
    const int roomUnder = available.bottom() - std::max(panelKept.bottom(), available.top() - 1);
    if (!panelKept.isEmpty() && frame.width() > roomBeside && frame.height() > roomUnder &&
        roomUnder - decoration.height() >= minimum.height()) {
        size.setHeight(roomUnder - decoration.height());
    }
    return size;
}

} // namespace tirno
