#include "record_trend_picture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <limits>
#include <optional>

namespace tirno {
namespace {

struct RecordTrendPictureTexts {
    Q_DECLARE_TR_FUNCTIONS(tirno::RecordTrendPicture)
};

const QColor DisplayColour(0x1f, 0x5f, 0xbf);
const QColor AdTotoColour(0xc0, 0x50, 0x10);
const QColor CommandColour(0x60, 0x60, 0x60);
// Replies further apart than this are drawn as separate runs: polling stopped in between.
constexpr qint64 GapMs = 5000;

struct Second {
    qint64 msecs;
    double displayLow, displayHigh, adTotoLow, adTotoHigh;
};

std::vector<Second> secondsOf(const QJsonArray& trend) {
    std::vector<Second> seconds;
    seconds.reserve(static_cast<std::size_t>(trend.size()));
    for (const QJsonValue& value : trend) {
        const QJsonObject second = value.toObject();
        const QJsonArray display = second[QStringLiteral("显示值")].toArray();
        const QJsonArray adToto = second[QStringLiteral("AD_TOTO")].toArray();
        seconds.push_back(
            {QDateTime::fromString(second[QStringLiteral("time")].toString(), Qt::ISODateWithMs)
                 .toMSecsSinceEpoch(),
             display[0].toDouble(), display[1].toDouble(), adToto[0].toDouble(),
             adToto[1].toDouble()});
    }
    return seconds;
}

struct Scale {
    double low;
    double high;
    // Where `value` lies between `top` and `bottom` (pixels).
    double at(double value, double top, double bottom) const {
        return bottom - (value - low) / (high - low) * (bottom - top);
    }
};

// The range of the values, widened a little, and more when they are all one value.
Scale scaleOf(const std::vector<Second>& seconds, double Second::*low, double Second::*high) {
    double lowest = std::numeric_limits<double>::max();
    double highest = std::numeric_limits<double>::lowest();
    for (const Second& second : seconds) {
        lowest = std::min(lowest, second.*low);
        highest = std::max(highest, second.*high);
    }
    const double margin = std::max((highest - lowest) * 0.05, 0.5);
    return {lowest - margin, highest + margin};
}

// Each second as a vertical stroke from its lowest to its highest, joined to the next.
void drawLine(QPainter& painter, const std::vector<Second>& seconds, const QRectF& plot,
              qint64 first, qint64 last, const Scale& scale, double Second::*low,
              double Second::*high, const QColor& colour) {
    const double span = static_cast<double>(std::max<qint64>(last - first, 1));
    QPainterPath path;
    std::optional<qint64> previous;
    for (const Second& second : seconds) {
        const double x =
            plot.left() + static_cast<double>(second.msecs - first) / span * plot.width();
        const QPointF top(x, scale.at(second.*high, plot.top(), plot.bottom()));
        const QPointF bottom(x, scale.at(second.*low, plot.top(), plot.bottom()));
        if (!previous || second.msecs - *previous > GapMs) {
            path.moveTo(bottom);
        } else {
            path.lineTo(bottom);
        }
        path.lineTo(top);
        previous = second.msecs;
    }
    painter.setPen(QPen(colour, 1.5));
    painter.drawPath(path);
}

QString timeText(qint64 msecs) {
    return QDateTime::fromMSecsSinceEpoch(msecs).toString(QStringLiteral("hh:mm:ss"));
}

} // namespace

QImage recordTrendPicture(const QJsonObject& record, const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(std::max(size.height() / 28, 10));
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int margin = metrics.horizontalAdvance(QStringLiteral("-0000000000.0")) + 8;
    const QRectF plot(margin, metrics.height() * 2, size.width() - 2 * margin,
                      size.height() - metrics.height() * 4.5);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(plot);

    const std::vector<Second> seconds = secondsOf(record[QStringLiteral("trend")].toArray());
    if (seconds.empty()) {
        painter.drawText(plot, Qt::AlignCenter, RecordTrendPictureTexts::tr("no valid reply"));
        return image;
    }
    const qint64 first = seconds.front().msecs;
    const qint64 last = std::max(seconds.back().msecs + 1000, first + 1000);
    const double span = static_cast<double>(last - first);

    painter.setPen(QPen(CommandColour, 1, Qt::DashLine));
    painter.setClipRect(plot);
    for (const QJsonValue& value : record[QStringLiteral("commands")].toArray()) {
        const QJsonObject command = value.toObject();
        const qint64 at =
            QDateTime::fromString(command[QStringLiteral("time")].toString(), Qt::ISODateWithMs)
                .toMSecsSinceEpoch();
        if (at < first || at > last) {
            continue;
        }
        const double x = plot.left() + static_cast<double>(at - first) / span * plot.width();
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        painter.drawText(QPointF(x + 3, plot.top() + metrics.ascent() + 2),
                         command[QStringLiteral("button")].toString());
    }
    painter.setClipping(false);

    const Scale display = scaleOf(seconds, &Second::displayLow, &Second::displayHigh);
    const Scale adToto = scaleOf(seconds, &Second::adTotoLow, &Second::adTotoHigh);
    drawLine(painter, seconds, plot, first, last, adToto, &Second::adTotoLow, &Second::adTotoHigh,
             AdTotoColour);
    drawLine(painter, seconds, plot, first, last, display, &Second::displayLow,
             &Second::displayHigh, DisplayColour);

    // Axis labels: the top and bottom of each scale, the first and last time.
    const double textTop = plot.top() + metrics.ascent();
    const double textBottom = plot.bottom();
    painter.setPen(DisplayColour);
    painter.drawText(QPointF(4, metrics.ascent()), RecordTrendPictureTexts::tr("显示值"));
    painter.drawText(QPointF(4, textTop), QString::number(display.high, 'f', 1));
    painter.drawText(QPointF(4, textBottom), QString::number(display.low, 'f', 1));
    painter.setPen(AdTotoColour);
    const auto rightAligned = [&](const QString& text, double y) {
        painter.drawText(QPointF(size.width() - 4 - metrics.horizontalAdvance(text), y), text);
    };
    rightAligned(RecordTrendPictureTexts::tr("AD_TOTO"), metrics.ascent());
    rightAligned(QString::number(adToto.high, 'f', 0), textTop);
    rightAligned(QString::number(adToto.low, 'f', 0), textBottom);
    painter.setPen(Qt::black);
    const double timeLine = plot.bottom() + metrics.height() * 1.2;
    painter.drawText(QPointF(plot.left(), timeLine), timeText(first));
    const QString end = timeText(last);
    painter.drawText(QPointF(plot.right() - metrics.horizontalAdvance(end), timeLine), end);
    return image;
}

} // namespace tirno
