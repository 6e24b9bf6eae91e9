#pragma once

#include <QImage>
#include <QJsonObject>
#include <QRectF>
#include <QString>
#include <vector>

namespace tirno {

// The trend of a recorded session as a picture for its report: 显示值 on the left axis and
// AD_TOTO on the right, each second's lowest to highest, over the whole session, with a mark
// at each write command, labelled with its button. Drawn from the record's JSON (its "trend"
// and "commands").
QImage recordTrendPicture(const QJsonObject& record, const QSize& size);

// A command mark's label: the button, and where the picture draws it.
struct TrendLabel {
    QString text;
    QRectF place;
};

// The labels recordTrendPicture draws in a picture of `size`: in rows under the plot's top
// edge, none on another; the marks of commands too close together for a label of their own
// in any row go without one, and the picture says how many.
std::vector<TrendLabel> recordTrendLabels(const QJsonObject& record, const QSize& size);

} // namespace tirno
