/*
 * Joins a socat cable, a libmodbus slave and the panel into one test line, and hands back the
 * requests the slave recorded. raise() must succeed first, because the other members use what it
 * creates.
 */
#include "libmodbus_bench.h"

namespace tirno::testing {
namespace {

constexpr auto CableLimit = std::chrono::seconds{10};

} // namespace

QString LibmodbusBench::raise() {
    cable.emplace();
    if (!cable->ready(CableLimit)) {
        return QStringLiteral("socat did not join two pseudo-terminals");
    }
    // The device path comes from the cable, so this has to wait until the cable is ready.
    slave.emplace(cable->instrumentEnd(), SlaveId);
    if (!slave->serving()) {
        return QStringLiteral("libmodbus could not serve %1")
            .arg(QString::fromStdString(cable->instrumentEnd()));
    }
    panel.emplace(QString::fromStdString(cable->panelEnd()), QString::number(SlaveId));
    panel->type(panel->c.Text30, QStringLiteral("100"));
    return {};
}

bool LibmodbusBench::openPort() {
    panel->begain();
    return panel->waitForInCount(1);
}

std::vector<Frame> LibmodbusBench::requestsAfter(std::size_t seen) const {
    const std::vector<Frame> all = slave->requests();
    // Clamping makes a too large count yield an empty list.
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(seen, all.size())), all.end()};
}

QString hexOf(const Frame& frame) {
    QStringList bytes;
    for (const std::uint8_t byte : frame) {
        bytes << QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    }
    return bytes.join(QLatin1Char(' '));
}

} // namespace tirno::testing
