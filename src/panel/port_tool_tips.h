#pragma once

#include <QString>

namespace tirno {

// The tooltips of the link group: the Port box names the device its text opens, and for a
// gateway on the network what kind it is; the four line-settings boxes say what they
// describe on either kind of line.
QString portToolTip(const QString& device);

inline const QString LineSettingsToolTip = QStringLiteral(
    "The line settings, as the instrument's. Behind a network gateway (tcp://, rtuovertcp://) "
    "they describe the gateway's serial side, which is set on the gateway: the panel reckons "
    "its line times by them.");

} // namespace tirno
