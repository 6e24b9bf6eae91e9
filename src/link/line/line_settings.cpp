#include "line_settings.h"

#include <QStringList>

namespace tirno {
namespace {

bool isDecimal(const QString& field) {
    if (field.isEmpty()) {
        return false;
    }
    for (const QChar c : field) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

std::optional<qint32> parseBaudRate(const QString& field) {
    // Only plain digits: toInt alone would also take a sign.
    if (!isDecimal(field)) {
        return std::nullopt;
    }
    bool fitsInt = false;
    const qint32 baud = field.toInt(&fitsInt);
    if (!fitsInt || baud <= 0) {
        return std::nullopt;
    }
    return baud;
}

std::optional<QSerialPort::Parity> parseParity(const QString& field) {
    if (field.size() != 1) {
        return std::nullopt;
    }
    switch (field.front().toUpper().toLatin1()) {
    case 'N':
        return QSerialPort::NoParity;
    case 'E':
        return QSerialPort::EvenParity;
    case 'O':
        return QSerialPort::OddParity;
    case 'M':
        return QSerialPort::MarkParity;
    case 'S':
        return QSerialPort::SpaceParity;
    default:
        return std::nullopt;
    }
}

std::optional<QSerialPort::DataBits> parseDataBits(const QString& field) {
    if (field == QLatin1String("5")) {
        return QSerialPort::Data5;
    }
    if (field == QLatin1String("6")) {
        return QSerialPort::Data6;
    }
    if (field == QLatin1String("7")) {
        return QSerialPort::Data7;
    }
    if (field == QLatin1String("8")) {
        return QSerialPort::Data8;
    }
    return std::nullopt;
}

std::optional<QSerialPort::StopBits> parseStopBits(const QString& field) {
    if (field == QLatin1String("1")) {
        return QSerialPort::OneStop;
    }
    if (field == QLatin1String("1.5")) {
        return QSerialPort::OneAndHalfStop;
    }
    if (field == QLatin1String("2")) {
        return QSerialPort::TwoStop;
    }
    return std::nullopt;
}

} // namespace

std::optional<LineSettings> parseLineSettings(const QString& text) {
    const QStringList fields = text.split(QLatin1Char(','));
    if (fields.size() != 4) {
        return std::nullopt;
    }
    const auto baudRate = parseBaudRate(fields[0].trimmed());
    const auto parity = parseParity(fields[1].trimmed());
    const auto dataBits = parseDataBits(fields[2].trimmed());
    const auto stopBits = parseStopBits(fields[3].trimmed());
    if (!baudRate || !parity || !dataBits || !stopBits) {
        return std::nullopt;
    }
    return LineSettings{*baudRate, *parity, *dataBits, *stopBits};
}

QString lineSettingsText(const LineSettings& settings) {
    QChar parity = QLatin1Char('N');
    switch (settings.parity) {
    case QSerialPort::EvenParity:
        parity = QLatin1Char('E');
        break;
    case QSerialPort::OddParity:
        parity = QLatin1Char('O');
        break;
    case QSerialPort::MarkParity:
        parity = QLatin1Char('M');
        break;
    case QSerialPort::SpaceParity:
        parity = QLatin1Char('S');
        break;
    case QSerialPort::NoParity:
        break;
    }
    const QString stopBits = settings.stopBits == QSerialPort::OneStop ? QStringLiteral("1")
                             : settings.stopBits == QSerialPort::OneAndHalfStop
                                 ? QStringLiteral("1.5")
                                 : QStringLiteral("2");
    return QStringLiteral("%1,%2,%3,%4")
        .arg(settings.baudRate)
        .arg(parity)
        .arg(static_cast<int>(settings.dataBits))
        .arg(stopBits);
}

} // namespace tirno
