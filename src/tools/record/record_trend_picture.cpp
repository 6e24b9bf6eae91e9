#include "record_trend_picture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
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

// The picture's font, plot area and time span, shared by the picture and its labels.
struct PictureLayout {
    QFont font;
    QRectF plot;
    std::vector<Second> seconds;
    qint64 first = 0;
    qint64 last = 0;

    PictureLayout(const QJsonObject& record, const QSize& size)
        : seconds(secondsOf(record[QStringLiteral("trend")].toArray())) {
        font.setPixelSize(std::max(size.height() / 28, 10));
        const QFontMetrics metrics(font);
        const int margin = metrics.horizontalAdvance(QStringLiteral("-0000000000.0")) + 8;
        plot = QRectF(margin, metrics.height() * 2, size.width() - 2 * margin,
                      size.height() - metrics.height() * 4.5);
        if (!seconds.empty()) {
            first = seconds.front().msecs;
            last = std::max(seconds.back().msecs + 1000, first + 1000);
        }
    }

    double xAt(qint64 msecs) const {
        return plot.left() + static_cast<double>(msecs - first) /
                                 static_cast<double>(last - first) * plot.width();
    }
};

// The rows of labels under the plot's top edge: enough for the commands of one "SAVE" and
// a "gather" close together, and leaving most of the plot's height to the lines.
constexpr int LabelRows = 4;

struct CommandMark {
    double x;
    QString button;
};

std::vector<CommandMark> commandMarksOf(const QJsonObject& record, const PictureLayout& layout) {
    std::vector<CommandMark> marks;
    for (const QJsonValue& value : record[QStringLiteral("commands")].toArray()) {
        const QJsonObject command = value.toObject();
        const qint64 at =
            QDateTime::fromString(command[QStringLiteral("time")].toString(), Qt::ISODateWithMs)
                .toMSecsSinceEpoch();
        if (at >= layout.first && at <= layout.last) {
            marks.push_back({layout.xAt(at), command[QStringLiteral("button")].toString()});
        }
    }
    return marks;
}

// Each label goes, in the order of the commands, into the first row where it keeps clear of
// the label before it; a label no row has room for is left off, its mark stays. A label
// stands right of its mark, or left of it where the plot's right edge is too near.
std::vector<TrendLabel> labelsOf(const std::vector<CommandMark>& marks,
                                 const PictureLayout& layout) {
    const QFontMetrics metrics(layout.font);
    const double gap = metrics.horizontalAdvance(QLatin1Char(' '));
    const double rowHeight = metrics.height() + 2;
    std::array<double, LabelRows> rowEnds;
    rowEnds.fill(std::numeric_limits<double>::lowest());
    std::vector<TrendLabel> labels;
    for (const CommandMark& mark : marks) {
        const double width = metrics.horizontalAdvance(mark.button) + 4;
        double left = mark.x + 2;
        if (left + width > layout.plot.right()) {
            left = std::max(layout.plot.left(), mark.x - 2 - width);
        }
        for (std::size_t row = 0; row < rowEnds.size(); ++row) {
            if (left >= rowEnds[row] + gap) {
                rowEnds[row] = left + width;
                labels.push_back(
                    {mark.button,
                     QRectF(left, layout.plot.top() + 2 + static_cast<double>(row) * rowHeight,
                            width, rowHeight)});
                break;
            }
        }
    }
    return labels;
}

} // namespace

std::vector<TrendLabel> recordTrendLabels(const QJsonObject& record, const QSize& size) {
    const PictureLayout layout(record, size);
    if (layout.seconds.empty()) {
        return {};
    }
    return labelsOf(commandMarksOf(record, layout), layout);
}

QImage recordTrendPicture(const QJsonObject& record, const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const PictureLayout layout(record, size);
    painter.setFont(layout.font);
    const QFontMetrics metrics(layout.font);
    const QRectF& plot = layout.plot;
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(plot);

    const std::vector<Second>& seconds = layout.seconds;
    if (seconds.empty()) {
        painter.drawText(plot, Qt::AlignCenter, RecordTrendPictureTexts::tr("no valid reply"));
        return image;
    }
    const qint64 first = layout.first;
    const qint64 last = layout.last;

    painter.setPen(QPen(CommandColour, 1, Qt::DashLine));
    const std::vector<CommandMark> marks = commandMarksOf(record, layout);
    for (const CommandMark& mark : marks) {
        painter.drawLine(QPointF(mark.x, plot.top()), QPointF(mark.x, plot.bottom()));
    }

    const Scale display = scaleOf(seconds, &Second::displayLow, &Second::displayHigh);
    const Scale adToto = scaleOf(seconds, &Second::adTotoLow, &Second::adTotoHigh);
    drawLine(painter, seconds, plot, first, last, adToto, &Second::adTotoLow, &Second::adTotoHigh,
             AdTotoColour);
    drawLine(painter, seconds, plot, first, last, display, &Second::displayLow,
             &Second::displayHigh, DisplayColour);

    // Over the lines, on a ground of their own, so that a label stays readable where a line
    // runs under it.
    const std::vector<TrendLabel> labels = labelsOf(marks, layout);
    for (const TrendLabel& label : labels) {
        painter.fillRect(label.place, QColor(255, 255, 255, 220));
        painter.setPen(CommandColour);
        painter.drawText(label.place, Qt::AlignCenter, label.text);
    }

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
    // The marks left without a label are said, so that none is taken for another's.
    if (labels.size() < marks.size()) {
        const QString unlabelled =
            RecordTrendPictureTexts::tr("%1 of %2 command marks unlabelled (too close together): "
                                        "see the write commands")
                .arg(marks.size() - labels.size())
                .arg(marks.size());
        painter.drawText(
            QRectF(plot.left(), timeLine - metrics.ascent(), plot.width(), metrics.height()),
            Qt::AlignHCenter | Qt::AlignTop, unlabelled);
    }
    return image;
}

} // namespace tirno
