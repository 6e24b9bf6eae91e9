#pragma once

#include "link/line/comm_facility.h"

#include <QString>

namespace tirno {

// The texts the panel shows about its port, in the panel's language. The first two are the
// instrument software's own fixed messages; the others say in Chinese and English what failed
// and on which device (in English alone when the panel speaks English).
QString portAlreadyOpenMessage();
QString portNotOpenMessage();
QString gatherWithoutRangeMessage();
QString addressWithoutNumberMessage();

// Why `facility` could not open its device, from its lastError().
QString openFailureMessage(const CommFacility& facility);
// The facility's device failed while open (adapter pulled, peer gone, another program
// reading from it), as its lastError() and lastErrorText() tell.
QString portLostMessage(const CommFacility& facility);
// A write command met a failing port part-way.
QString partialCommandMessage(const QString& device, const QString& reason);
// "Close/OP" closed the port while a write command was going out.
QString closedDuringCommandMessage(const QString& device);
// The device came back but would not open within the retry time.
QString reopenFailedMessage(const CommFacility& facility);

} // namespace tirno
