#include "network_endpoint.h"

#include <QStringView>

namespace tirno {
namespace {

const QString ModbusTcpScheme = QStringLiteral("tcp://");
const QString RtuOverTcpScheme = QStringLiteral("rtuovertcp://");

std::optional<NetworkEndpoint::Kind> schemeOf(const QString& device) {
    if (device.startsWith(ModbusTcpScheme, Qt::CaseInsensitive)) {
        return NetworkEndpoint::Kind::ModbusTcp;
    }
    if (device.startsWith(RtuOverTcpScheme, Qt::CaseInsensitive)) {
        return NetworkEndpoint::Kind::RtuOverTcp;
    }
    return std::nullopt;
}

// "HOST" or "HOST:PORT", the host of an IPv6 address in brackets.
bool splitHostAndPort(const QString& rest, QString& host, QString& port) {
    if (rest.startsWith(QLatin1Char('['))) {
        const auto close = rest.indexOf(QLatin1Char(']'));
        if (close < 0) {
            return false;
        }
        host = rest.mid(1, close - 1);
        const QString after = rest.mid(close + 1);
        if (!after.isEmpty() && !after.startsWith(QLatin1Char(':'))) {
            return false;
        }
        port = after.mid(1);
        return after.isEmpty() || !port.isEmpty();
    }
    const auto colon = rest.lastIndexOf(QLatin1Char(':'));
    host = colon < 0 ? rest : rest.left(colon);
    port = colon < 0 ? QString() : rest.mid(colon + 1);
    return colon < 0 || !port.isEmpty();
}

} // namespace

bool isNetworkEndpoint(const QString& device) {
    return schemeOf(device).has_value();
}

int networkDelayMs(const QString& device) {
    return isNetworkEndpoint(device) ? NetworkAllowanceMs : 0;
}

std::optional<NetworkEndpoint> parseNetworkEndpoint(const QString& device, QString& problem) {
    const auto kind = schemeOf(device);
    if (!kind) {
        problem = QStringLiteral("%1 is no network endpoint (tcp://HOST:PORT or "
                                 "rtuovertcp://HOST:PORT)")
                      .arg(device);
        return std::nullopt;
    }
    const qsizetype schemeLength = *kind == NetworkEndpoint::Kind::ModbusTcp
                                       ? ModbusTcpScheme.size()
                                       : RtuOverTcpScheme.size();
    QString rest = device.mid(schemeLength);
    if (rest.endsWith(QLatin1Char('/'))) {
        rest.chop(1);
    }
    QString host;
    QString portText;
    if (rest.contains(QLatin1Char('/')) || !splitHostAndPort(rest, host, portText)) {
        problem = QStringLiteral("%1: write the endpoint as SCHEME://HOST:PORT").arg(device);
        return std::nullopt;
    }
    if (host.isEmpty()) {
        problem = QStringLiteral("%1 names no host").arg(device);
        return std::nullopt;
    }
    if (portText.isEmpty()) {
        if (*kind == NetworkEndpoint::Kind::RtuOverTcp) {
            problem = QStringLiteral("%1 names no port: a serial device server has no standard "
                                     "one, give the port of its raw TCP mode")
                          .arg(device);
            return std::nullopt;
        }
        return NetworkEndpoint{*kind, host, ModbusTcpPort};
    }
    bool isNumber = false;
    const uint port = portText.toUInt(&isNumber);
    if (!isNumber || port < 1 || port > 65535) {
        problem =
            QStringLiteral("%1: the port %2 is no number from 1 to 65535").arg(device, portText);
        return std::nullopt;
    }
    return NetworkEndpoint{*kind, host, static_cast<quint16>(port)};
}

} // namespace tirno
