#include "readings_log.h"

#include "csv_field.h"
#include "iso_time.h"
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

bool ReadingsLog::open(const QString& path, QString& error) {
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append)) {
        error = file_.errorString();
        return false;
    }
    if (file_.size() == 0) {
        write(headerFields());
    }
    return true;
}

void ReadingsLog::observe(const TrafficEvent& event) {
    // Rejected inputs, echoes and port events carry no reading and leave no record. The test also
    // guards the dereference below.
    if (event.kind != TrafficKind::Received || !event.verdict.reading) {
        return;
    }
    // The first byte of a reply is the address of the instrument that sent it.
    write(fieldsOf(event.time, event.bytes.front(), *event.verdict.reading));
}

// The order here is the column order: 13 names up to DS_L, then six for the corrections. A new
// column needs its value at the same place in fieldsOf().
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
    // plain() takes a 64-bit number, so the one-byte address is written as digits and not as a
    // character.
    QStringList fields{isoLocalTime(time),        plain(address),
                       tenths(view.DisplayValue), tenths(view.LinearCorrectionValue),
                       plain(view.AD_TOTO),       plain(view.AD_GAIN),
                       plain(view.AD_OFFT),       plain(view.frequ),
                       plain(view.mode),          plain(view.BAUD),
                       plain(view.ADD),           plain(view.DS_H),
                       plain(view.DS_L)};
    // The corrections come in register order, upper row before lower, as the last header names
    // expect.
    for (const std::uint16_t correction : view.corrections) {
        fields << plain(correction);
    }
    return fields;
}

void ReadingsLog::write(const QStringList& fields) {
    file_.write(csvRecord(fields).toUtf8());
    file_.flush();
}

} // namespace tirno
