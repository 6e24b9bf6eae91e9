#include "port_directory.h"

namespace tirno {

PortDirectory::PortDirectory() {
    for (int number = 1; number <= EntryCount; ++number) {
#ifdef Q_OS_WIN
        devices_[number - 1] = QStringLiteral("COM%1").arg(number);
#else
        devices_[number - 1] = QStringLiteral("/dev/ttyS%1").arg(number - 1);
#endif
    }
}

QString PortDirectory::deviceFor(int number) const {
    return devices_.at(number - 1);
}

void PortDirectory::map(int number, const QString& device) {
    devices_.at(number - 1) = device;
}

std::optional<std::pair<int, QString>> PortDirectory::parseMapping(const QString& text) {
    const auto separator = text.indexOf(QLatin1Char('='));
    if (separator < 0) {
        return std::nullopt;
    }
    bool isNumber = false;
    const int number = text.left(separator).toInt(&isNumber);
    const QString device = text.mid(separator + 1);
    if (!isNumber || number < 1 || number > EntryCount || device.isEmpty()) {
        return std::nullopt;
    }
    return std::pair{number, device};
}

} // namespace tirno
