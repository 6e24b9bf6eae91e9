#pragma once

#include <QSerialPort>
#include <QString>
#include <optional>

namespace tirno {

// One line configuration as the Settings text names it.
struct LineSettings {
    qint32 baudRate;
    QSerialPort::Parity parity;
    QSerialPort::DataBits dataBits;
    QSerialPort::StopBits stopBits;

    friend bool operator==(const LineSettings&, const LineSettings&) = default;
};

// Reads "baud,parity,data bits,stop bits" (e.g. "9600,N,8,1"): a positive decimal baud
// rate, one of the parity letters N, E, O, M, S in either case, 5 to 8 data bits and 1, 1.5
// or 2 stop bits; blanks around a field are ignored. std::nullopt unless there are exactly
// four fields and each is usable.
std::optional<LineSettings> parseLineSettings(const QString& text);

// The Settings text for `settings`, as the panel's boxes write it: "19200,E,8,1".
QString lineSettingsText(const LineSettings& settings);

} // namespace tirno
