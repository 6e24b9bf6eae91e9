#include "search_plan.h"

#include "link/transport/network_endpoint.h"

#include <QStringList>
#include <algorithm>
#include <array>

namespace tirno {

namespace {

// Each speed with parity N, E and O, 8 data bits and 1 stop bit, after what `plan` holds and
// none twice.
void appendSpeeds(std::vector<LineSettings>& plan, const auto& speeds) {
    for (const qint32 speed : speeds) {
        for (const auto parity :
             {QSerialPort::NoParity, QSerialPort::EvenParity, QSerialPort::OddParity}) {
            const LineSettings settings{speed, parity, QSerialPort::Data8, QSerialPort::OneStop};
            if (std::ranges::find(plan, settings) == plan.end()) {
                plan.push_back(settings);
            }
        }
    }
}

} // namespace

std::vector<LineSettings> searchPlan(const std::optional<LineSettings>& current) {
    std::vector<LineSettings> plan;
    if (current) {
        plan.push_back(*current);
    }
    appendSpeeds(plan, SearchSpeeds);
    return plan;
}

std::vector<LineSettings> searchPlanAt(const std::optional<LineSettings>& current,
                                       const std::vector<qint32>& speeds) {
    std::vector<LineSettings> plan;
    if (current && std::ranges::find(speeds, current->baudRate) != speeds.end()) {
        plan.push_back(*current);
    }
    appendSpeeds(plan, speeds);
    return plan;
}

std::optional<std::vector<qint32>> parseSearchSpeeds(const QString& text) {
    std::vector<qint32> speeds;
    for (const QString& field : text.split(QLatin1Char(','))) {
        // The one reading of a speed the port is set with.
        const auto settings = parseLineSettings(field.trimmed() + QStringLiteral(",N,8,1"));
        if (!settings) {
            return std::nullopt;
        }
        if (std::ranges::find(speeds, settings->baudRate) == speeds.end()) {
            speeds.push_back(settings->baudRate);
        }
    }
    return speeds;
}

std::vector<LineSettings> searchPlan(const QString& device,
                                     const std::optional<LineSettings>& current) {
    if (!isNetworkEndpoint(device)) {
        return searchPlan(current);
    }
    return current ? std::vector<LineSettings>{*current} : std::vector<LineSettings>{};
}

std::uint8_t searchAddress(std::size_t index) {
    return index == 0 ? 255 : static_cast<std::uint8_t>(index);
}

std::vector<std::uint8_t> searchAddresses() {
    std::vector<std::uint8_t> addresses;
    for (std::size_t i = 0; i < SearchAddressCount; ++i) {
        addresses.push_back(searchAddress(i));
    }
    return addresses;
}

namespace {

constexpr int AnyAddress = 255;
constexpr int LastInstrumentAddress = 247;

std::optional<int> addressOf(const QString& field) {
    bool isNumber = false;
    const int address = field.trimmed().toInt(&isNumber);
    if (!isNumber || field.trimmed().startsWith(QLatin1Char('+')) ||
        ((address < 1 || address > LastInstrumentAddress) && address != AnyAddress)) {
        return std::nullopt;
    }
    return address;
}

} // namespace

std::optional<std::vector<std::uint8_t>> parseSearchAddresses(const QString& text) {
    std::array<bool, 256> chosen{};
    for (const QString& field : text.split(QLatin1Char(','))) {
        const QStringList ends = field.split(QLatin1Char('-'));
        if (ends.size() > 2) {
            return std::nullopt;
        }
        const auto first = addressOf(ends.front());
        const auto last = addressOf(ends.back());
        if (!first || !last || *first > *last) {
            return std::nullopt;
        }
        // A range reaching from an instrument address to 255 holds the reserved ones between.
        for (int address = *first; address <= *last; ++address) {
            if (address <= LastInstrumentAddress || address == AnyAddress) {
                chosen[static_cast<std::size_t>(address)] = true;
            }
        }
    }
    std::vector<std::uint8_t> addresses;
    for (const std::uint8_t address : searchAddresses()) {
        if (chosen[address]) {
            addresses.push_back(address);
        }
    }
    return addresses;
}

QString addressesText(const std::vector<std::uint8_t>& addresses) {
    QStringList runs;
    bool any = false;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        if (addresses[i] == AnyAddress) {
            any = true;
            continue;
        }
        std::size_t end = i;
        while (end + 1 < addresses.size() && addresses[end + 1] == addresses[end] + 1) {
            ++end;
        }
        runs << (end == i ? QString::number(addresses[i])
                          : QStringLiteral("%1 to %2").arg(addresses[i]).arg(addresses[end]));
        i = end;
    }
    QString rest = runs.size() < 2 ? runs.join(QString())
                                   : runs.mid(0, runs.size() - 1).join(QStringLiteral(", ")) +
                                         QStringLiteral(" and ") + runs.back();
    if (!any) {
        return rest;
    }
    return rest.isEmpty() ? QStringLiteral("255") : QStringLiteral("255 then ") + rest;
}

} // namespace tirno
