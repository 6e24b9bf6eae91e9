/*
 * Turns each call from the session into one line of text in a shared log, so a test can compare
 * both what was shown and in which order. Readings are reduced to the fields the panel part in
 * question would show. Nothing is drawn, and the one question the session asks back is answered
 * from a flag the test sets.
 */
#pragma once

#include "protocol/text_forms.h"
#include "session/panel_view.h"

#include <QStringList>

namespace tirno::testing {

// Records what the session shows, in order, e.g. "Out=1", "Lamp=red", "Reading 1234.5",
// "Settings 3 1 3000 0".
class RecordingPanelView final : public PanelView {
public:
    void showOutCount(std::int64_t count) override { log << QStringLiteral("Out=%1").arg(count); }
    void showInCount(std::int64_t count) override { log << QStringLiteral("In=%1").arg(count); }
    // Any state other than Sent or Replied is logged as idle.
    void showLamp(Lamp lamp) override {
        log << (lamp == Lamp::Sent      ? QStringLiteral("Lamp=red")
                : lamp == Lamp::Replied ? QStringLiteral("Lamp=green")
                                        : QStringLiteral("Lamp=idle"));
    }
    void showTime(const QDateTime& now) override { log << "Time=" + now.toString(Qt::ISODate); }
    void showReading(const ReadingView& reading) override {
        // The value counts tenths: 12345 is logged as "Reading 1234.5".
        log << "Reading " + QString::fromStdString(formatTenths(reading.DisplayValue));
    }
    void showCorrectionValues(const ReadingView& reading) override {
        QStringList values;
        for (const auto value : reading.corrections) {
            values << QString::number(value);
        }
        log << "Corrections " + values.join(' ');
    }
    // The order is BAUD, ADD, DS_H, DS_L, so "Settings 3 1 3000 0" means BAUD 3 and DS_H 3000.
    void showSettings(const ReadingView& reading) override {
        log << QStringLiteral("Settings %1 %2 %3 %4")
                   .arg(reading.BAUD)
                   .arg(reading.ADD)
                   .arg(reading.DS_H)
                   .arg(reading.DS_L);
    }

    void showPortLost(const QString& device) override { log << "Lost " + device; }
    void showPortBack() override { log << "Back"; }
    // Stays false until a test sets rangeTicked.
    bool anyRangeTicked() const override { return rangeTicked; }

    QStringList log;
    bool rangeTicked = false;
};

} // namespace tirno::testing
