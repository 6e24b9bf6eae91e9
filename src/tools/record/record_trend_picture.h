#pragma once

#include <QImage>
#include <QJsonObject>

namespace tirno {

// The trend of a recorded session as a picture for its report: 显示值 on the left axis and
// AD_TOTO on the right, each second's lowest to highest, over the whole session, with a mark
// at each write command. Drawn from the record's JSON (its "trend" and "commands").
QImage recordTrendPicture(const QJsonObject& record, const QSize& size);

} // namespace tirno
