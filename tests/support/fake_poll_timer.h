#pragma once

#include "session/poll_timer.h"

#include <QStringList>

namespace tirno::testing {

// A poll timer that never fires by itself: tests tick the session. It records every start,
// stop and new interval in order.
class FakePollTimer final : public PollTimer {
public:
    bool isActive() const override { return active; }
    void start() override {
        active = true;
        log << "start";
    }
    void stop() override {
        active = false;
        log << "stop";
    }
    int interval() const override { return ms; }
    void setInterval(int newMs) override {
        ms = newMs;
        log << QStringLiteral("interval=%1").arg(newMs);
    }

    bool active = false;
    int ms = 1000;
    QStringList log;
};

} // namespace tirno::testing
