#include "panel_window.h"

namespace tirno {

// Opening or closing the port leaves the poll timer as it is, so the title is told here.
void PanelWindow::command2Click() {
    session_.begin(linkConfiguration(), c_.Text17->text());
    showLinkState();
}

void PanelWindow::command3Click() {
    session_.toggleOpen();
    showLinkState();
}

// "Reset" also unticks "R_1"; its handler then runs and finds nothing to do.
void PanelWindow::command1Click() {
    session_.reset();
    c_.rangeBoxes[0]->setChecked(false);
}

LinkConfiguration PanelWindow::linkConfiguration() const {
    const QString settings = QStringList{c_.Combo2->currentText(), c_.Combo3->currentText(),
                                         c_.Combo4->currentText(), c_.Combo5->currentText()}
                                 .join(QLatin1Char(','));
    return {selectedDevice(), settings};
}

// An entry of the Port list opens the device the port directory maps it to. Text typed
// into the box instead names a device itself, e.g. /dev/ttyUSB0.
QString PanelWindow::selectedDevice() const {
    const QString text = c_.Combo1->currentText().trimmed();
    const int entry = c_.Combo1->findText(text);
    return entry >= 0 && entry < PortDirectory::EntryCount ? ports_.deviceFor(entry + 1) : text;
}

} // namespace tirno
