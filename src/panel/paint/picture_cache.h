#pragma once

#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <map>
#include <tuple>

namespace tirno {

// What a control's picture depends on: everything its style reads while drawing it. Parts a
// control does not draw (a frame's caption, a check box's line width) stay at their defaults.
struct PictureKey {
    QString text;
    QFont font;
    int width = 0;
    int height = 0;
    qreal ratio = 1;
    int state = 0;
    int lineWidth = 0;
    qint64 palette = 0;
    QRgb background = 0;
    int direction = 0;

    friend bool operator<(const PictureKey& a, const PictureKey& b) {
        const auto tied = [](const PictureKey& key) {
            return std::tie(key.text, key.font, key.width, key.height, key.ratio, key.state,
                            key.lineWidth, key.palette, key.background, key.direction);
        };
        return tied(a) < tied(b);
    }
};

// Pictures of controls, each drawn once and copied by every later repaint. A control shows
// only a handful of pictures in a session (a box ticked or not, a frame with or without the
// focus), so the cache is emptied whole when it reaches its bound: the bound only guards
// against a pathology such as a palette that changes on every poll.
class PictureCache {
public:
    explicit PictureCache(std::size_t mostKept) : mostKept_(mostKept) {}

    // The picture for `key`: the first time, `draw(painter)` draws it at the origin onto a
    // pixmap of the key's size and pixel ratio that starts filled with the key's background.
    template <typename Draw> const QPixmap& picture(const PictureKey& key, Draw&& draw) {
        if (const auto found = pictures_.find(key); found != pictures_.end()) {
            return found->second;
        }
        QPixmap drawn = blank(key);
        QPainter painter(&drawn);
        draw(painter);
        painter.end();
        return store(key, std::move(drawn));
    }

private:
    static QPixmap blank(const PictureKey& key);
    const QPixmap& store(const PictureKey& key, QPixmap picture);

    std::size_t mostKept_;
    std::map<PictureKey, QPixmap> pictures_;
};

} // namespace tirno
