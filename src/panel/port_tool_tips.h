#pragma once

#include <QString>

namespace tirno {

// The tooltips of the link group: the Port box names the device its text opens, and for a
// gateway on the network what kind it is; the four line-settings boxes say what they
// describe on either kind of line.
QString portToolTip(const QString& device);
QString lineSettingsToolTip();

} // namespace tirno
