#include "readings_log.h"

#include "csv_field.h"
#include "link/traffic/iso_time.h"
#include "protocol/text_forms.h"

namespace tirno {
namespace {

QString tenths(std::int64_t value) {
    return QString::fromStdString(formatTenths(value));
}
QString plain(std::uint64_t value) {
    return QString::fromStdString(formatPlain(value));
}

} // namespace

ReadingsLog::ReadingsLog() : file_(QStringLiteral("the readings log"), QByteArrayLiteral("\r\n")) {}

// A file that takes nothing at all (/dev/full, a read-only file under /proc) is refused here,
// while the technician is still at the command line. One that is not empty gets no header,
// and so is not tried until the first reading.
//
// A new file begins with UTF-8's byte order mark: Excel reads a CSV file without one in the
// computer's ANSI code page, and LibreOffice's import dialog proposes the system's character
// set, so the Chinese captions would open as garbage; both take the mark as saying UTF-8.
// It goes only at the start of the file, never before a record appended later.
bool ReadingsLog::open(const QString& path, QString& error) {
    if (!file_.openForAppending(path, error)) {
        return false;
    }
    if (file_.size() == 0) {
        file_.write(QByteArrayLiteral("\xEF\xBB\xBF") + csvRecord(headerFields()).toUtf8());
        if (file_.failing()) {
            error = QStringLiteral("cannot write %1: %2").arg(path, file_.failure());
            file_.close();
            return false;
        }
    }
    return true;
}

void ReadingsLog::observe(const TrafficEvent& event) {
    if (event.kind != TrafficKind::Received || !event.verdict.reading) {
        return;
    }
    write(fieldsOf(event.time, event.bytes.front(), *event.verdict.reading));
}

QStringList ReadingsLog::headerFields() {
    return {QStringLiteral("time"),
            QStringLiteral("address"),
            QStringLiteral("显示值"),
            QStringLiteral("线性校正"),
            QStringLiteral("AD_TOTO"),
            QStringLiteral("AD_GAIN"),
            QStringLiteral("AD_OFFT"),
            QStringLiteral("frequ"),
            QStringLiteral("mode"),
            QStringLiteral("BAUD"),
            QStringLiteral("ADD"),
            QStringLiteral("DS_H"),
            QStringLiteral("DS_L"),
            QStringLiteral("ONE, upper row"),
            QStringLiteral("ONE, lower row"),
            QStringLiteral("TWO, upper row"),
            QStringLiteral("TWO, lower row"),
            QStringLiteral("THREE, upper row"),
            QStringLiteral("THREE, lower row")};
}

QStringList ReadingsLog::fieldsOf(const QDateTime& time, std::uint8_t address,
                                  const ReadingView& view) {
    QStringList fields{isoLocalTime(time),        plain(address),
                       tenths(view.DisplayValue), tenths(view.LinearCorrectionValue),
                       plain(view.AD_TOTO),       plain(view.AD_GAIN),
                       plain(view.AD_OFFT),       plain(view.frequ),
                       plain(view.mode),          plain(view.BAUD),
                       plain(view.ADD),           plain(view.DS_H),
                       plain(view.DS_L)};
    for (const std::uint16_t correction : view.corrections) {
        fields << plain(correction);
    }
    return fields;
}

void ReadingsLog::write(const QStringList& fields) {
    file_.write(csvRecord(fields).toUtf8());
}

} // namespace tirno
