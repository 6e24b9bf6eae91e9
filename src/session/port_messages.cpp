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
    // The lock file is looked up by the canonical device path, not by the name as chosen.
    const QString account = lockFileAccount(serialLockFilePath(canonicalDevicePath(device)));
    // The colon is added here, not in the message, so that without an account the sentence still
    // ends cleanly: "another program." against "another program: name."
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

// A device that another program took is still there, so the watch, which reopens a device
// once it has gone and come back, will not reopen it; reopening on a timer instead would
// make the panel a second master beside that program, take its answers and have both
// programs' readings lie, and the panel cannot see when a program run as root has let go.
// The technician, who started that program, knows: the message says what to do.
QString portLostMessage(const CommFacility& facility) {
    const QString device = facility.device();
    if (facility.lastError() == PortError::Busy) {
        return PortMessages::tr(
                   "串口已断开: %1\n(%2: the instrument's replies went to it, so the panel "
                   "has closed the port and polling stops. Two programs cannot share one "
                   "serial port. Close the other program (mbpoll, a terminal program: one run "
                   "as root gets past the panel's hold on the port), then click \"Begain\": "
                   "the panel opens the port and polls again. It does not reopen the port by "
                   "itself while the device stays, as it cannot tell when the other program "
                   "is done.)")
            .arg(device, facility.lastErrorText());
    }
    return PortMessages::tr("串口已断开: %1\n(The connection to %1 was lost (%2) and the port is "
                            "closed. Polling stops; when the device has gone and comes back (the "
                            "adapter plugged in again, the far end restarted), the panel reopens "
                            "it and resumes by itself. Otherwise click \"Begain\" to open it "
                            "again.)")
        .arg(device, facility.lastErrorText());
}

QString partialCommandMessage(const QString& device, const QString& reason) {
    return PortMessages::tr("串口发送失败, 命令可能不完整: %1\n(Sending to %1 failed: %2. The "
                            "port is closed and the instrument may have received only part of "
                            "the command. When the device has gone and comes back the panel "
                            "reopens it by itself; otherwise click \"Begain\" to open it "
                            "again.)")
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
