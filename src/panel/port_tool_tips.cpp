#include "port_tool_tips.h"

#include "link/transport/network_endpoint.h"

namespace tirno {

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
                             ? QStringLiteral("a Modbus TCP gateway")
                             : QStringLiteral("a serial device server, RTU frames over TCP");
    return QStringLiteral("%1: %2; Baud, Parity, Data bits and Stop bits describe its serial "
                          "side")
        .arg(device, kind);
}

} // namespace tirno
