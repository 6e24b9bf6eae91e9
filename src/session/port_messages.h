#pragma once

#include "link/line/comm_facility.h"

#include <QString>

namespace tirno {

// The texts the panel shows about its port. The first two are the instrument software's
// own fixed messages; the others say in Chinese and English what failed and on which device.
inline const QString PortAlreadyOpenMessage = QStringLiteral("串口已经打开");
inline const QString PortNotOpenMessage = QStringLiteral("串口没有打开");
inline const QString GatherWithoutRangeMessage =
    QStringLiteral("请先勾选 R_1 到 R_5 中的一个量程\n"
                   "(Tick one of the ranges R_1 to R_5 first; nothing was sent.)");

inline const QString AddressWithoutNumberMessage = QStringLiteral(
    "地址中没有数字, 没有发送任何命令\n"
    "(The Address field holds no number. Read as 0, the broadcast address, the command would "
    "reach every instrument on the bus. Type the instrument's address (0 to broadcast); "
    "nothing was sent.)");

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
