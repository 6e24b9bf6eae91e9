#include "link/link_settings.h"
#include "link/port_messages.h"
#include "panel_window.h"
#include "protocol/frame_byte.h"
#include "protocol/requests.h"

namespace tirno {

// "Begain": configure and open the port, send one poll at once, invert the poll timer.
// That first poll is not counted and leaves the lamp alone; only the timer's polls are.
void PanelWindow::command2Click() {
    if (comm_.portOpen()) {
        messages_.showMessage(PortAlreadyOpenMessage);
        return;
    }
    configurePort();
    if (!openPort()) {
        return;
    }
    if (const auto address = toFrameByte(c_.Text17->text().toStdString())) {
        comm_.output(buildPollRequest(*address));
    }
    Timer1_.isActive() ? Timer1_.stop() : Timer1_.start();
}

// "Close/OP": toggle the port with the configuration of the last "Begain"; nothing else.
void PanelWindow::command3Click() {
    if (comm_.portOpen()) {
        comm_.setPortOpen(false);
    } else {
        openPort();
    }
}

// "Reset": zero the counters (their fields show the new counts when next written) and
// have the next reply refill the settings fields.
void PanelWindow::command1Click() {
    counters_.OutCount = 0;
    counters_.InCount = 0;
    flags_.SettingsRefreshPending = true;
    c_.rangeBoxes[0]->setChecked(false);
}

// The facility keeps this configuration until the next "Begain"; start-up gives it the
// panel's defaults so that "Close/OP" clicked first opens COM1 at 9600,N,8,1.
void PanelWindow::configurePort() {
    comm_.setCommPort(selectedDevice());
    comm_.setSettings(lineSettings());
    comm_.setInputMode(InputMode::Binary);
    comm_.setInputLen(InputLenBytes);
    comm_.setInBufferCount(0);
    comm_.setOutBufferCount(0);
    comm_.setRThreshold(ReceiveThresholdBytes);
    comm_.setInBufferSize(InBufferBytes);
    comm_.setOutBufferSize(OutBufferBytes);
}

// Opens with the configuration held; a failure is told once and changes nothing else.
bool PanelWindow::openPort() {
    comm_.setPortOpen(true);
    if (!comm_.portOpen()) {
        messages_.showMessage(openFailureMessage(comm_));
        return false;
    }
    portFailure_.portOpened();
    return true;
}

// An entry of the Port list opens the device the port directory maps it to. Text typed
// into the box instead names a device itself, e.g. /dev/ttyUSB0.
QString PanelWindow::selectedDevice() const {
    const QString text = c_.Combo1->currentText().trimmed();
    const int entry = c_.Combo1->findText(text);
    return entry >= 0 && entry < PortDirectory::EntryCount ? ports_.deviceFor(entry + 1) : text;
}

QString PanelWindow::lineSettings() const {
    return QStringList{c_.Combo2->currentText(), c_.Combo3->currentText(), c_.Combo4->currentText(),
                       c_.Combo5->currentText()}
        .join(QLatin1Char(','));
}

} // namespace tirno
