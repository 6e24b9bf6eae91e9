#include "panel_window.h"

namespace tirno {

PanelWindow::PanelWindow(CommFacility& comm, MessageSink& messages, const Clock& clock,
                         const PortDirectory& ports, const BoxPresets& presets, QWidget* parent)
    : QWidget(parent), comm_(comm), ports_(ports), c_(buildPanelControls(*this)),
      session_(comm, Timer1_, *this, messages, clock, timers_) {
    startUp(presets);
    connectHandlers();
    Timer1_.setSwitched([this] { showLinkState(); });
}

void PanelWindow::showLinkState() {
    title_.linkState(comm_.portOpen(), Timer1_.isActive() || session_.lineQueued());
}

// While the port is lost its title stands: nothing is known of the line until it is back.
void PanelWindow::showLineVerdict(const LineVerdict& verdict) {
    if (!session_.portLost()) {
        title_.lineVerdict(verdict);
    }
}

// Runs before the window is first shown. The port stays closed and the timer off. The
// presets come after the defaults and before the facility is configured, so that
// "Close/OP" clicked first opens what the boxes show.
void PanelWindow::startUp(const BoxPresets& presets) {
    c_.Combo2->addItems({"2400", "4800", "9600", "19200", "38400", "57600", "115200"});
    c_.Combo3->addItems({"N", "E", "O"});
    c_.Combo4->addItems({"7", "8"});
    c_.Combo5->addItems({"1", "2"});
    c_.Combo1->addItems({"COM1", "COM2", "COM3", "COM4", "COM5", "COM6"});
    for (int i = 0; i < c_.Combo1->count(); ++i) {
        c_.Combo1->setItemData(i, ports_.deviceFor(i + 1), Qt::ToolTipRole);
    }

    c_.Combo1->setCurrentIndex(0);
    c_.Combo2->setCurrentIndex(2);
    c_.Combo3->setCurrentIndex(0);
    c_.Combo4->setCurrentIndex(1);
    c_.Combo5->setCurrentIndex(0);

    for (auto* box : c_.flagBoxes) {
        box->setChecked(false);
    }
    c_.rangeBoxes[0]->setChecked(false);

    const std::pair<QComboBox*, const std::optional<QString>*> boxes[] = {
        {c_.Combo2, &presets.baud},
        {c_.Combo3, &presets.parity},
        {c_.Combo4, &presets.dataBits},
        {c_.Combo5, &presets.stopBits}};
    for (const auto& [box, preset] : boxes) {
        if (*preset) {
            chooseText(*box, **preset);
        }
    }
    if (presets.address) {
        c_.Text17->setText(*presets.address);
    }
    if (presets.delay) {
        c_.Text30->setText(*presets.delay);
    }

    session_.startUp(linkConfiguration());
}

void PanelWindow::connectHandlers() {
    connect(c_.Command2, &QPushButton::clicked, this, &PanelWindow::command2Click);
    connect(c_.Command3, &QPushButton::clicked, this, &PanelWindow::command3Click);
    connect(c_.Command1, &QPushButton::clicked, this, &PanelWindow::command1Click);
    connect(&Timer1_.timer(), &QTimer::timeout, this, &PanelWindow::timer1Timer);
    connect(c_.Command8, &QPushButton::clicked, this, &PanelWindow::command8Click);
    connect(c_.Command4, &QPushButton::clicked, this, &PanelWindow::command4Click);
    connect(c_.Command7, &QPushButton::clicked, this, &PanelWindow::command7Click);
    connect(c_.Command9, &QPushButton::clicked, this, &PanelWindow::command9Click);
    connect(c_.Command10, &QPushButton::clicked, this, &PanelWindow::command10Click);
    connect(c_.Command11, &QPushButton::clicked, this, &PanelWindow::command11Click);
    // A range box's handler runs on every change of its state, by a click or from code.
    for (std::size_t i = 0; i < c_.rangeBoxes.size(); ++i) {
        connect(c_.rangeBoxes[i], &QCheckBox::toggled, this, [this, i] { rangeBoxClick(i); });
    }
    // The box's tooltip names the device that the text now in it opens.
    connect(c_.Combo1, &QComboBox::currentTextChanged, this,
            [this] { c_.Combo1->setToolTip(selectedDevice()); });
    c_.Combo1->setToolTip(selectedDevice());
}

} // namespace tirno
