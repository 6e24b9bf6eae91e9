#include "panel_window.h"

namespace tirno {

void PanelWindow::command8Click() {
    session_.tuningClear(c_.Text17->text());
}

void PanelWindow::command4Click() {
    session_.tuningReset(c_.Text17->text());
}

void PanelWindow::command7Click() {
    const SettingsTexts texts{c_.Text7->text(), c_.Text8->text(), c_.Text5->text(),
                              c_.Text6->text()};
    session_.saveSettings(texts, c_.Text17->text());
}

void PanelWindow::command9Click() {
    session_.gather(rangeTicks(), c_.Text17->text());
}

void PanelWindow::command10Click() {
    CorrectionTexts texts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        texts[i] = c_.correctionFields[i]->text();
    }
    session_.saveCorrection(texts, c_.Text17->text());
}

void PanelWindow::command11Click() {
    session_.saveAll(c_.Text17->text());
}

// At most one range is ticked: ticking one unticks the others. Their own handlers then run
// for the change and find their box unticked, so they do nothing.
void PanelWindow::rangeBoxClick(std::size_t index) {
    if (!c_.rangeBoxes[index]->isChecked()) {
        return;
    }
    for (std::size_t other = 0; other < c_.rangeBoxes.size(); ++other) {
        if (other != index) {
            c_.rangeBoxes[other]->setChecked(false);
        }
    }
}

} // namespace tirno
