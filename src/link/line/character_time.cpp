#include "character_time.h"

#include "line_settings.h"

namespace tirno {

double characterTimeMs(const LineSettings& settings) {
    const int parityBits = settings.parity == QSerialPort::NoParity ? 0 : 1;
    const double stopBits = settings.stopBits == QSerialPort::OneStop          ? 1.0
                            : settings.stopBits == QSerialPort::OneAndHalfStop ? 1.5
                                                                               : 2.0;
    const double bits = 1 + static_cast<int>(settings.dataBits) + parityBits + stopBits;
    return 1000.0 * bits / settings.baudRate;
}

double characterTimeMs(const QString& settingsText) {
    const auto settings = parseLineSettings(settingsText);
    if (!settings || settings->baudRate <= 0) {
        return 0;
    }
    return characterTimeMs(*settings);
}

} // namespace tirno
