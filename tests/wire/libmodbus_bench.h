#pragma once

#include "libmodbus_slave.h"
#include "socat_cable.h"
#include "support/live_panel.h"

#include <optional>

namespace tirno::testing {

// The real panel and libmodbus on the two ends of a socat cable: libmodbus as slave 1 on the
// instrument's end, the panel window (offscreen, over QtCommFacility) on the other with its
// Address field at 1 and a poll interval of 100 ms.
struct LibmodbusBench {
    static constexpr int SlaveId = 1;

    // Raises the cable, libmodbus and the panel, port still closed; what failed, or empty.
    QString raise();
    // "Begain", then waits for the reply to its poll; false when none was shown.
    bool openPort();

    // Requests libmodbus accepted after the first `seen` ones.
    std::vector<Frame> requestsAfter(std::size_t seen) const;

    // Torn down in reverse: libmodbus stops first, then the panel closes its port, and socat
    // goes last.
    std::optional<SocatCable> cable;
    std::optional<LivePanel> panel;
    std::optional<LibmodbusSlave> slave;
};

// A frame as the instrument's documentation prints it: "01 03 00 14 00 32 84 1B".
QString hexOf(const Frame& frame);

} // namespace tirno::testing
