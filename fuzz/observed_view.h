#pragma once

// The panel's fields as the session fuzzer keeps them: what the lamp shows, whether the
// title says the port is lost, and the last reading shown.

#include "session/panel_view.h"

#include <cstdint>

namespace tirno::fuzzing {

class ObservedView final : public PanelView {
public:
    void showOutCount(std::int64_t) override {}
    void showInCount(std::int64_t) override {}
    void showLamp(Lamp shown) override { lamp = shown; }
    void showTime(const QDateTime&) override {}
    void showReading(const ReadingView& reading) override {
        ++readings;
        lastReading = reading;
    }
    void showCorrectionValues(const ReadingView&) override {}
    void showSettings(const ReadingView&) override {}
    void showPortLost(const QString&) override { lostShown = true; }
    void showPortBack() override { lostShown = false; }
    bool anyRangeTicked() const override { return rangeTicked; }

    Lamp lamp = Lamp::Idle;
    bool lostShown = false;
    std::int64_t readings = 0;
    ReadingView lastReading;
    bool rangeTicked = false;
};

} // namespace tirno::fuzzing
