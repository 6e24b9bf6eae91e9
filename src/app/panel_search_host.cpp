#include "panel_search_host.h"

#include "link/line/line_settings.h"

namespace tirno {
namespace {

// An entry of the list is chosen; a text it does not hold is typed, as into any of the
// panel's editable boxes.
void choose(QComboBox& box, const QString& text) {
    const int entry = box.findText(text);
    if (entry >= 0) {
        box.setCurrentIndex(entry);
    } else {
        box.setEditText(text);
    }
}

} // namespace

QString PanelSearchHost::portName() const {
    return window_.controls().Combo1->currentText().trimmed();
}

bool PanelSearchHost::releasePort() {
    if (!panelPort_.portOpen()) {
        return false;
    }
    window_.command3Click();
    return true;
}

void PanelSearchHost::restorePort() {
    if (!panelPort_.portOpen()) {
        window_.command3Click();
    }
}

void PanelSearchHost::useFound(const QString& portName, const FoundInstrument& instrument) {
    const PanelControls& c = window_.controls();
    const QStringList fields = lineSettingsText(instrument.settings).split(QLatin1Char(','));
    choose(*c.Combo1, portName);
    choose(*c.Combo2, fields[0]);
    choose(*c.Combo3, fields[1]);
    choose(*c.Combo4, fields[2]);
    choose(*c.Combo5, fields[3]);
    c.Text17->setText(QString::number(instrument.address));
}

} // namespace tirno
