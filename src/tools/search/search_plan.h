#pragma once

// Where the search for an instrument looks, in order.

#include "link/line/line_settings.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tirno {

// The speeds tried after the current settings: those of the instrument's BAUD legend, the
// fastest first, then the usual faster ones.
inline constexpr std::array<qint32, 7> SearchSpeeds{38400, 19200, 9600, 4800, 2400, 57600, 115200};

// The line settings in the order the search tries them: `current` first (when it names a
// line), then each of SearchSpeeds with parity N, E and O, 8 data bits and 1 stop bit,
// none twice.
std::vector<LineSettings> searchPlan(const std::optional<LineSettings>& current);

// The plan limited to `speeds` (the technician's, in the order given): `current` first only
// when its speed is one of them, then each speed with parity N, E and O, 8 data bits and 1
// stop bit, none twice.
std::vector<LineSettings> searchPlanAt(const std::optional<LineSettings>& current,
                                       const std::vector<qint32>& speeds);

// The speeds of "9600,19200": each a positive whole number of bits per second, none twice,
// in the order given. std::nullopt for an empty list or a field that is no speed.
std::optional<std::vector<qint32>> parseSearchSpeeds(const QString& text);

// The addresses polled at each setting: 255 first, which many instruments of this kind
// answer whatever their own address (their ADD register then tells it), then 1 to 247.
// Never 0, the broadcast address no instrument answers, nor the reserved 248 to 254.
inline constexpr std::size_t SearchAddressCount = 248;
std::uint8_t searchAddress(std::size_t index);
// All of them, in that order.
std::vector<std::uint8_t> searchAddresses();

// The addresses of "1-20", "7" or "1-5,9,255": single addresses and ranges of instrument
// addresses (1 to 247) and 255, polled as the full search polls them: 255 first when it is
// among them (then only when asked for), the others rising, none twice. std::nullopt for an
// empty list, a field that is neither, 0 or 248 to 254, or a range that runs backwards.
std::optional<std::vector<std::uint8_t>> parseSearchAddresses(const QString& text);

// "255 then 1 to 247", "1 to 20", "5, 9 and 12 to 14".
QString addressesText(const std::vector<std::uint8_t>& addresses);

} // namespace tirno
