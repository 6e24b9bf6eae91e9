#include "port_messages.h"

#include "link/ports/device_paths.h"
#include "link/ports/serial_lock_file.h"
#include "link/ports/serial_port_check.h"

#include <QCoreApplication>

namespace tirno {
namespace {

struct PortMessages {
    Q_DECLARE_TR_FUNCTIONS(tirno::PortMessages)
};

// Who holds the device, as its lock file tells. QSerialPort words this refusal "Permission
// error while locking the device", which would send the technician after a permission he
// already has. A program that holds the device without a lock file cannot be named.
QString holderOf(const QString& device) {
    const QString account = lockFileAccount(serialLockFilePath(canonicalDevicePath(device)));
    return account.isEmpty() ? QString() : QStringLiteral(": ") + account;
}

} // namespace

QString portAlreadyOpenMessage() {
    return PortMessages::tr("串口已经打开");
}

QString portNotOpenMessage() {
    return PortMessages::tr("串口没有打开");
}

QString gatherWithoutRangeMessage() {
    return PortMessages::tr("请先勾选 R_1 到 R_5 中的一个量程\n"
                            "(Tick one of the ranges R_1 to R_5 first; nothing was sent.)");
}

QString addressWithoutNumberMessage() {
    return PortMessages::tr(
        "地址中没有数字, 没有发送任何命令\n"
        "(The Address field holds no number. Read as 0, the broadcast address, the command "
        "would reach every instrument on the bus. Type the instrument's address (0 to "
        "broadcast); nothing was sent.)");
}

QString openFailureMessage(const CommFacility& facility) {
    const QString device = facility.device();
    const QString reason = facility.lastErrorText();
    switch (facility.lastError()) {
    case PortError::NoDevice:
        return PortMessages::tr("串口不存在: %1\n(There is no serial device %1. Check the adapter "
                                "and the port chosen.)")
            .arg(device);
    case PortError::PermissionDenied:
        return PortMessages::tr(
                   "没有权限打开串口: %1\n(Permission denied for %1: %2. On Linux your "
                   "user must be in the dialout group: sudo usermod -aG dialout $USER, "
                   "then log in again.)")
            .arg(device, reason);
    case PortError::Busy:
        return PortMessages::tr("串口被占用: %1\n(%1 is in use by another program%2.)")
            .arg(device, holderOf(device));
    case PortError::SettingsRefused:
        return PortMessages::tr("串口参数无效: %1\n(%1 cannot use these line settings: %2)")
            .arg(device, reason);
    case PortError::NoPortSelected:
        return PortMessages::tr("没有选择串口\n(No port is selected: pick COM1 to COM6 or type a "
                                "device such as /dev/ttyUSB0.)");
    case PortError::Other:
        // QSerialPort opens anything and then finds it has no line settings, which it calls
        // "Inappropriate ioctl for device".
        if (const auto refusal = notASerialPort(device)) {
            return PortMessages::tr(
                       "不是串口: %1\n(%2. Pick a COM entry, or type the device of the "
                       "adapter, such as /dev/ttyUSB0.)")
                .arg(device, *refusal);
        }
        break;
    case PortError::None:
        break;
    }
    return PortMessages::tr("无法打开串口: %1\n(%1 could not be opened: %2)").arg(device, reason);
}

QString portLostMessage(const QString& device) {
    return PortMessages::tr(
               "串口已断开: %1\n(The connection to %1 was lost and the port is closed. "
               "Polling stops; when the device is back the panel reopens it and "
               "resumes by itself. You can also reconnect the adapter and click "
               "\"Begain\".)")
        .arg(device);
}

QString partialCommandMessage(const QString& device, const QString& reason) {
    return PortMessages::tr("串口发送失败, 命令可能不完整: %1\n(Sending to %1 failed: %2. The "
                            "port is closed and the instrument may have received only part of "
                            "the command. When the device is back the panel reopens it by "
                            "itself.)")
        .arg(device, reason);
}

QString closedDuringCommandMessage(const QString& device) {
    return PortMessages::tr("命令未发完, 串口已关闭: %1\n(%1 was closed while a command was going "
                            "out: the rest of it was not sent, and the instrument may have "
                            "received only part of the command.)")
        .arg(device);
}

QString reopenFailedMessage(const CommFacility& facility) {
    return PortMessages::tr("串口已恢复但无法打开\n(The device is back but could not be reopened "
                            "within a few seconds:\n%1)")
        .arg(openFailureMessage(facility));
}

} // namespace tirno
