#include "pymodbus_gateway.h"

#include <QDeadlineTimer>
#include <QtTest>

namespace tirno::testing {

bool PymodbusGateway::start(Framing framing, quint16 port, int unit, int refusedRegister) {
    stop();
    framing_ = framing;
    output_.clear();
    writes_.clear();
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(PYMODBUS_GATEWAY_SCRIPT), QStringLiteral("--framer"),
                    framing == Framing::ModbusTcp ? QStringLiteral("tcp") : QStringLiteral("rtu"),
                    QStringLiteral("--port"), QString::number(port), QStringLiteral("--unit"),
                    QString::number(unit), QStringLiteral("--refuse-register"),
                    QString::number(refusedRegister)});
    port_ = 0;
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && process_.state() != QProcess::NotRunning) {
        process_.waitForReadyRead(100);
        readOutput();
        if (port_ != 0) {
            return true;
        }
    }
    qWarning("pymodbus did not start listening: %s", qPrintable(output_));
    return false;
}

void PymodbusGateway::stop() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

QString PymodbusGateway::endpoint() const {
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(framing_ == Framing::ModbusTcp ? QStringLiteral("tcp") : QStringLiteral("rtuovertcp"))
        .arg(port_);
}

QStringList PymodbusGateway::writes() {
    readOutput();
    return writes_;
}

void PymodbusGateway::readOutput() {
    output_ += QString::fromUtf8(process_.readAllStandardOutput());
    qsizetype end = 0;
    while ((end = output_.indexOf(QLatin1Char('\n'))) >= 0) {
        const QString line = output_.left(end).trimmed();
        output_.remove(0, end + 1);
        if (line.startsWith(QLatin1String("WRITE "))) {
            writes_ << line.mid(6);
        } else if (line.startsWith(QLatin1String("LISTENING "))) {
            port_ = static_cast<quint16>(line.mid(10).toUInt());
        }
    }
}

} // namespace tirno::testing
