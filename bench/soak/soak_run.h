#pragma once

#include "panel/panel_window.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <vector>

namespace tirno::soak {

// One look at the panel during the run.
struct Checkpoint {
    std::int64_t out = 0;
    std::int64_t in = 0;
    std::int64_t residentKiB = 0;
    double seconds = 0;
};

// Drives the real panel as a technician would (Delay typed, "Begain" clicked) and watches it
// from the event loop until the poll timer has sent `polls` requests; then closes the port
// with "Close/OP" and quits the loop. Memory is read after a warm-up, once the panel has
// sent `warmUpPolls` (every cache and buffer filled), and then at every tenth of the run.
class SoakRun : public QObject {
    Q_OBJECT
public:
    SoakRun(PanelWindow& window, std::int64_t polls, std::int64_t warmUpPolls);

    void start(const QString& delayMs);

    const Checkpoint& startUp() const { return startUp_; }
    const std::vector<Checkpoint>& checkpoints() const { return checkpoints_; }

private:
    void look();
    Checkpoint now() const;

    PanelWindow& window_;
    std::int64_t polls_;
    std::int64_t warmUpPolls_;
    QTimer watch_;
    QElapsedTimer clock_;
    Checkpoint startUp_;
    std::vector<Checkpoint> checkpoints_;
};

} // namespace tirno::soak
