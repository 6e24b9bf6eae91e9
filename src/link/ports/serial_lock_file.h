#pragma once

#include <QString>

namespace tirno {

// The lock file QSerialPort (Qt 6 on Unix) takes before it opens `systemLocation`: the
// path without its leading "/dev/", every '/' turned into '_', prefixed "LCK..", in the
// first directory of its list that may be read and either holds that file already or may
// be written; on Debian that is /var/lock (a link to /run/lock), e.g. /var/lock/LCK..ttyUSB0.
// Empty when no directory qualifies.
QString serialLockFilePath(const QString& systemLocation);

// One clause naming the lock file and who holds it, for a failure text: the process that
// still runs, or the one that has ended and left the file behind to someone who may not
// remove it. Empty when the file does not exist.
QString lockFileAccount(const QString& lockFile);

} // namespace tirno
