#pragma once

#include <QByteArray>
#include <QString>
#include <termios.h>

namespace tirno::test {

// A pseudo-terminal whose master end the test holds, playing the instrument, while the
// facility opens the slave device as it would open a serial port. The slave is also kept
// open here so that the test can look at the line settings and at what the driver holds.
class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool isValid() const { return master_ >= 0; }
    QString slavePath() const { return slavePath_; }
    int slaveDescriptor() const { return slave_; }

    // Sends bytes from the instrument's end; true once all were accepted.
    bool sendFromInstrument(const QByteArray& bytes);
    // Collects what reaches the instrument's end, running the event loop meanwhile, until
    // `count` bytes came or `timeoutMs` passed; returns what came.
    QByteArray receiveAtInstrument(qsizetype count, int timeoutMs);
    // Bytes the driver holds for the slave end, not yet read by anyone.
    int heldForSlave() const;
    // Waits without running the event loop until the driver holds `count` bytes for the
    // slave end; false after `timeoutMs`.
    bool waitUntilHeldForSlave(int count, int timeoutMs) const;
    termios slaveTermios() const;
    // The instrument goes away: the master end closes and the slave is hung up.
    void closeInstrumentEnd();

private:
    int master_ = -1;
    int slave_ = -1;
    QString slavePath_;
};

} // namespace tirno::test
