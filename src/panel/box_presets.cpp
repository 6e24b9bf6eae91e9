#include "box_presets.h"

#include <QComboBox>
#include <QStringList>

namespace tirno {

QString BoxPresets::lineSettingsText() const {
    return QStringList{baud.value_or(QStringLiteral("9600")), parity.value_or(QStringLiteral("N")),
                       dataBits.value_or(QStringLiteral("8")),
                       stopBits.value_or(QStringLiteral("1"))}
        .join(QLatin1Char(','));
}

void chooseText(QComboBox& box, const QString& text) {
    const int entry = box.findText(text);
    if (entry >= 0) {
        box.setCurrentIndex(entry);
    } else {
        box.setEditText(text);
    }
}

} // namespace tirno
