#pragma once

#include <QObject>
#include <QSocketNotifier>

namespace tirno {

// SIGINT, SIGTERM and SIGHUP (a logout, a killed terminal, a test ending the panel) end the
// panel as closing its window does: the event loop quits and the port is closed on the way
// out. Killed outright instead, the panel would leave QSerialPort's lock file behind, and
// the next user of that device would be turned away by a stale lock. The handler only
// writes a byte to a socket pair; the event loop reads it. One instance at a time.
class QuitOnSignals final : public QObject {
    Q_OBJECT
public:
    QuitOnSignals();
    ~QuitOnSignals() override;
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

    // The first of them that ended the event loop, 0 while none has.
    int caught() const { return caught_; }

private:
    void quit();

    QSocketNotifier* notifier_ = nullptr;
    int caught_ = 0;
};

} // namespace tirno
