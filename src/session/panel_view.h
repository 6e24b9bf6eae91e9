#pragma once

// What the session shows on the panel. The window implements it with its widgets; the
// session calls it in the order the instrument's procedure writes the fields.

#include "protocol/reading_view.h"

#include <QDateTime>
#include <cstdint>

namespace tirno {

// The activity lamp: red when the timer sends a poll, green when a reply passes, and
// neither while the port is lost, so that nothing looks like live data.
enum class Lamp { Sent, Replied, Idle };

class PanelView {
public:
    virtual ~PanelView() = default;
    virtual void showOutCount(std::int64_t count) = 0;
    virtual void showInCount(std::int64_t count) = 0;
    virtual void showLamp(Lamp lamp) = 0;
    virtual void showTime(const QDateTime& now) = 0;
    // The live readings of a reply: the values, frequ, mode and the eight flag boxes.
    virtual void showReading(const ReadingView& reading) = 0;
    // The six correction fields, when a correction refresh is due.
    virtual void showCorrectionValues(const ReadingView& reading) = 0;
    // BAUD, ADD, DS_H and DS_L, when a settings refresh is due.
    virtual void showSettings(const ReadingView& reading) = 0;
    // The port failed while open and is closed; the panel watches for `device` to return.
    virtual void showPortLost(const QString& device) = 0;
    // The port is open again after a loss.
    virtual void showPortBack() = 0;
    // Whether any of the range boxes "R_1".."R_5" is ticked: the correction values refresh
    // only then.
    virtual bool anyRangeTicked() const = 0;
};

} // namespace tirno
