#pragma once

// pymodbus (Debian's python3-pymodbus, run by /usr/bin/python3) as the gateway at the far
// end of the network: a Modbus TCP server, or with its RTU framer a serial device server
// passing RTU frames over TCP, holding the instrument's registers at one unit id, on
// loopback. It tells every register written to it.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace tirno::testing {

class PymodbusGateway {
public:
    enum class Framing { ModbusTcp, RtuOverTcp };

    PymodbusGateway() = default;
    ~PymodbusGateway() { stop(); }
    PymodbusGateway(const PymodbusGateway&) = delete;
    PymodbusGateway& operator=(const PymodbusGateway&) = delete;

    // Starts it on `port` (0: one the system picks) with the instrument at `unit`; a write
    // to `refusedRegister` is answered with exception 02. False, with a warning, when it
    // does not listen within a few seconds.
    bool start(Framing framing, quint16 port = 0, int unit = 17, int refusedRegister = -1);
    // Ends it the way a gateway losing power would, its connections with it.
    void stop();

    quint16 port() const { return port_; }
    // The endpoint the panel opens: tcp://127.0.0.1:PORT or rtuovertcp://127.0.0.1:PORT.
    QString endpoint() const;
    // "REGISTER VALUE" for every register written so far, in order.
    QStringList writes();

private:
    void readOutput();

    QProcess process_;
    Framing framing_ = Framing::ModbusTcp;
    quint16 port_ = 0;
    QString output_;
    QStringList writes_;
};

} // namespace tirno::testing
