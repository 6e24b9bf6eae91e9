#include "panel_search_host.h"

#include "link/line/line_settings.h"

namespace tirno {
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
    chooseText(*c.Combo1, portName);
    chooseText(*c.Combo2, fields[0]);
    chooseText(*c.Combo3, fields[1]);
    chooseText(*c.Combo4, fields[2]);
    chooseText(*c.Combo5, fields[3]);
    c.Text17->setText(QString::number(instrument.address));
}

} // namespace tirno
