#pragma once

// The panel's fields as the session fuzzer keeps them: what the lamp shows, whether the
// title says the port is lost, and the last reading shown in the live fields, the correction
// fields and the settings fields.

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
    void showCorrectionValues(const ReadingView& reading) override {
        ++correctionsShown;
        lastCorrections = reading;
    }
    void showSettings(const ReadingView& reading) override {
        ++settingsShown;
        lastSettings = reading;
    }
    void showPortLost(const QString&) override { lostShown = true; }
    void showPortBack() override { lostShown = false; }
    bool anyRangeTicked() const override { return rangeTicked; }

    Lamp lamp = Lamp::Idle;
    bool lostShown = false;
    std::int64_t readings = 0;
    ReadingView lastReading;
    std::int64_t correctionsShown = 0;
    ReadingView lastCorrections;
    std::int64_t settingsShown = 0;
    ReadingView lastSettings;
    bool rangeTicked = false;
};

} // namespace tirno::fuzzing
