/*
 * Opens a master and slave pair with openpty() and moves bytes through the master as the
 * instrument would, while the slave's descriptor serves to inspect the line. Both descriptors are
 * -1 when the pair could not be opened. The master may be closed early to imitate a lost device;
 * the slave stays open until destruction.
 */
#include "pseudo_terminal.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tirno::test {

PseudoTerminal::PseudoTerminal() {
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        master_ = -1;
        slave_ = -1;
        return;
    }
    slavePath_ = QString::fromLocal8Bit(name);
}

PseudoTerminal::~PseudoTerminal() {
    closeInstrumentEnd();
    if (slave_ >= 0) {
        ::close(slave_);
    }
}

bool PseudoTerminal::sendFromInstrument(const QByteArray& bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t written = ::write(master_, bytes.constData() + sent,
                                        static_cast<std::size_t>(bytes.size() - sent));
        if (written < 0 && errno != EINTR) {
            return false;
        }
        // An interrupted write returns -1, which counts as 0 bytes here, so the loop tries the
        // same stretch again.
        sent += std::max<ssize_t>(written, 0);
    }
    return true;
}

// Each round runs pending events, so that a facility in this thread can send, then polls for up to
// 10 ms. One read takes up to 4096 bytes, so the result may be longer than `count`.
QByteArray PseudoTerminal::receiveAtInstrument(qsizetype count, int timeoutMs) {
    QByteArray received;
    const QDeadlineTimer deadline(timeoutMs);
    while (received.size() < count && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        pollfd readable{master_, POLLIN, 0};
        if (::poll(&readable, 1, 10) == 1 && (readable.revents & POLLIN) != 0) {
            char chunk[4096];
            const ssize_t got = ::read(master_, chunk, sizeof chunk);
            if (got > 0) {
                received.append(chunk, got);
            }
        }
    }
    return received;
}

int PseudoTerminal::heldForSlave() const {
    // Stays -1 if the request fails, which cannot be mistaken for an empty queue.
    int held = -1;
    ::ioctl(slave_, TIOCINQ, &held);
    return held;
}

bool PseudoTerminal::waitUntilHeldForSlave(int count, int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    while (heldForSlave() != count) {
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(5);
    }
    return true;
}

termios PseudoTerminal::slaveTermios() const {
    termios settings{};
    ::tcgetattr(slave_, &settings);
    return settings;
}

void PseudoTerminal::closeInstrumentEnd() {
    if (master_ >= 0) {
        ::close(master_);
        // Makes a second call, or the destructor's, do nothing, and turns isValid() false.
        master_ = -1;
    }
}

} // namespace tirno::test
