#include "search_plan.h"

#include "link/transport/network_endpoint.h"

#include <algorithm>

namespace tirno {

std::vector<LineSettings> searchPlan(const std::optional<LineSettings>& current) {
    std::vector<LineSettings> plan;
    if (current) {
        plan.push_back(*current);
    }
    for (const qint32 speed : SearchSpeeds) {
        for (const auto parity :
             {QSerialPort::NoParity, QSerialPort::EvenParity, QSerialPort::OddParity}) {
            const LineSettings settings{speed, parity, QSerialPort::Data8, QSerialPort::OneStop};
            if (std::ranges::find(plan, settings) == plan.end()) {
                plan.push_back(settings);
            }
        }
    }
    return plan;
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

} // namespace tirno
