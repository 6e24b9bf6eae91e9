#pragma once

#include "link/line/comm_facility.h"

#include <QtTest>

namespace tirno {

// Readable names in failure messages, found by QTest through argument-dependent lookup.
inline char* toString(PortError error) {
    static const char* const names[] = {"None",         "NoDevice",        "PermissionDenied",
                                        "Busy",         "SettingsRefused", "NoPortSelected",
                                        "Other",        "BadEndpoint",     "ConnectionRefused",
                                        "HostNotFound", "ConnectTimedOut", "ConnectionLost"};
    return qstrdup(names[static_cast<int>(error)]);
}

} // namespace tirno
