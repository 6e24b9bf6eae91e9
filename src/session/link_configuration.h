#pragma once

#include <QString>

namespace tirno {

// What "Begain" takes from the link group: the device the chosen Port entry opens and the
// line settings text, e.g. "9600,N,8,1".
struct LinkConfiguration {
    QString device;
    QString settings;
};

} // namespace tirno
