#include "commands/write_lists.h"
#include "panel_window.h"
#include "protocol/register_map.h"

namespace tirno {

void PanelWindow::command8Click() {
    writes_.sendWriteTransaction(commandWrites(TuningClear), RefreshFlag::None, c_.Text17->text());
}

void PanelWindow::command4Click() {
    writes_.sendWriteTransaction(commandWrites(TuningReset), RefreshFlag::None, c_.Text17->text());
}

void PanelWindow::command7Click() {
    const auto writes =
        settingsSaveWrites(c_.Text7->text(), c_.Text8->text(), c_.Text5->text(), c_.Text6->text());
    writes_.sendWriteTransaction(writes, RefreshFlag::Settings, c_.Text17->text());
}

// With no range ticked there is no gather code to send: the command register must never
// receive a code the technician did not choose.
void PanelWindow::command9Click() {
    const auto code = gatherCode(rangeTicks());
    if (!code) {
        messages_.showMessage(QStringLiteral("请先勾选 R_1 到 R_5 中的一个量程\n"
                                             "(Tick one of the ranges R_1 to R_5 first; nothing "
                                             "was sent.)"));
        return;
    }
    writes_.sendWriteTransaction(commandWrites(*code), RefreshFlag::Correction, c_.Text17->text());
}

void PanelWindow::command10Click() {
    std::array<QString, 6> texts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        texts[i] = c_.correctionFields[i]->text();
    }
    writes_.sendWriteTransaction(correctionSaveWrites(texts), RefreshFlag::Settings,
                                 c_.Text17->text());
}

void PanelWindow::command11Click() {
    writes_.sendWriteTransaction(commandWrites(Store), RefreshFlag::Settings, c_.Text17->text());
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
