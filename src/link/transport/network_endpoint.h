#pragma once

// A gateway on the network, named as general Modbus libraries name one:
// "tcp://HOST:PORT" is a Modbus TCP gateway (port 502, Modbus TCP's own, when left out);
// "rtuovertcp://HOST:PORT" a serial device server in raw TCP mode, which puts the RTU
// frames on its line unchanged (it has no standard port, so the port must be given). HOST
// is a name, an IPv4 address or an IPv6 address in brackets. Anything else the Port box
// holds is a serial device.

#include <QString>
#include <optional>

namespace tirno {

inline constexpr quint16 ModbusTcpPort = 502;

// What the network and a gateway add, at most, before an answer arrives: under a
// millisecond on a plant LAN, 50 to 200 ms over a VPN or a cellular link, and the
// gateway's own queueing before it puts the request on its line.
inline constexpr int NetworkAllowanceMs = 300;

struct NetworkEndpoint {
    enum class Kind { ModbusTcp, RtuOverTcp };
    Kind kind;
    QString host;
    quint16 port;
};

// Whether `device` is written as a network endpoint (its scheme, in either case), usable
// or not.
bool isNetworkEndpoint(const QString& device);

// The endpoint `device` names; nothing, with `problem` saying what is wrong, when it is
// not a usable one (no host, a port that is no number from 1 to 65535, a path after it).
std::optional<NetworkEndpoint> parseNetworkEndpoint(const QString& device, QString& problem);

// The time the network adds before an answer from `device`: NetworkAllowanceMs for a
// network endpoint, 0 for a serial device.
int networkDelayMs(const QString& device);

} // namespace tirno
