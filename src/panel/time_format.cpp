#include "time_format.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QStyle>

namespace tirno {
namespace {

// QLineEdit keeps this many pixels clear on each side of its text, inside the frame.
constexpr int TextMargin = 2;

int widestText(const QFontMetrics& metrics, const QLocale& locale, const QString& format) {
    int widest = 0;
    // Every month, late in the day on a two-digit day, so the longest names and numbers
    // are all measured.
    for (int month = 1; month <= 12; ++month) {
        const QDateTime sample(QDate(2026, month, 28), QTime(23, 58, 58));
        widest = std::max(widest, metrics.horizontalAdvance(locale.toString(sample, format)));
    }
    return widest;
}

} // namespace

QString timeFormatThatFits(const QLineEdit& field, const QLocale& locale) {
    const int frame = field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &field);
    const int room = field.width() - 2 * frame - 2 * TextMargin;
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    const QString candidates[] = {
        locale.dateTimeFormat(QLocale::ShortFormat),
        shortDate + QStringLiteral(" HH:mm:ss"),
        shortDate + QStringLiteral(" HH:mm"),
        QStringLiteral("yyyy-MM-dd HH:mm"),
    };
    const QFontMetrics metrics(field.font());
    for (const QString& format : candidates) {
        if (widestText(metrics, locale, format) <= room) {
            return format;
        }
    }
    return candidates[std::size(candidates) - 1];
}

} // namespace tirno
