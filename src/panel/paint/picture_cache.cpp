/*
 * Creates the background-filled pixmap a picture is drawn on, and stores finished pictures within
 * the bound.
 */
#include "picture_cache.h"

namespace tirno {

QPixmap PictureCache::blank(const PictureKey& key) {
    QPixmap picture(QSize(key.width, key.height) * key.ratio);
    picture.setDevicePixelRatio(key.ratio);
    picture.fill(QColor::fromRgba(key.background));
    return picture;
}

const QPixmap& PictureCache::store(const PictureKey& key, QPixmap picture) {
    // Emptying before inserting keeps the returned reference valid until a later store clears the
    // map.
    if (pictures_.size() >= mostKept_) {
        pictures_.clear();
    }
    return pictures_.insert_or_assign(key, std::move(picture)).first->second;
}

} // namespace tirno
