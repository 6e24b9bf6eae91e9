#include "port_tool_tips.h"

#include "link/transport/network_endpoint.h"

#include <QCoreApplication>

namespace tirno {
namespace {

struct PortToolTips {
    Q_DECLARE_TR_FUNCTIONS(tirno::PortToolTips)
};

} // namespace

QString portToolTip(const QString& device) {
    QString problem;
    const auto endpoint = parseNetworkEndpoint(device, problem);
    if (!isNetworkEndpoint(device)) {
        return device;
    }
    if (!endpoint) {
        return problem;
    }
    const QString kind = endpoint->kind == NetworkEndpoint::Kind::ModbusTcp
                             ? PortToolTips::tr("a Modbus TCP gateway")
                             : PortToolTips::tr("a serial device server, RTU frames over TCP");
    return PortToolTips::tr("%1: %2; Baud, Parity, Data bits and Stop bits describe its serial "
                            "side")
        .arg(device, kind);
}

QString lineSettingsToolTip() {
    return PortToolTips::tr(
        "The line settings, as the instrument's. Behind a network gateway (tcp://, "
        "rtuovertcp://) they describe the gateway's serial side, which is set on the gateway: "
        "the panel reckons its line times by them.");
}

} // namespace tirno
