#pragma once

#include "instrument_search.h"
#include "link/line/comm_facility.h"

#include <QString>

namespace tirno {

// What the find window needs of the panel: the port to search and the settings to start
// from, the port let go of while the search has it and given back after, and the fields
// that a found instrument's settings and address go into.
class SearchHost {
public:
    virtual ~SearchHost() = default;

    // The port as the panel names it ("COM1", or a device typed into the Port box), and the
    // device it opens.
    virtual QString portName() const = 0;
    virtual QString portDevice() const = 0;
    // The settings in the Baud, Parity, Data bits and Stop bits boxes: "9600,N,8,1".
    virtual QString lineSettings() const = 0;
    virtual EchoMode echoMode() const = 0;
    // The response time-out the panel was started with, the find window's default.
    virtual int responseTimeoutMs() const = 0;
    // The port the search drives: a facility of its own, opened while the panel's is closed.
    virtual CommFacility& searchPort() = 0;

    // The panel stops using the port (its polls then send nothing); true when it had the
    // port open.
    virtual bool releasePort() = 0;
    // The panel opens the port again as it was before releasePort().
    virtual void restorePort() = 0;
    // Port, Baud, Parity, Data bits, Stop bits and Address take the instrument's.
    virtual void useFound(const QString& portName, const FoundInstrument& instrument) = 0;
};

} // namespace tirno
