#pragma once

// The controls of the panel window, by the names the instrument's documentation gives
// them. Each widget also carries its name as objectName, so tests and accessibility
// tools find it by that name.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <array>

namespace tirno {

class ActivityLamp;

struct PanelControls {
    // Link group.
    QPushButton* Command2 = nullptr; // "Begain"
    QPushButton* Command3 = nullptr; // "Close/OP"
    QPushButton* Command1 = nullptr; // "Reset"
    QComboBox* Combo1 = nullptr;     // Port
    QComboBox* Combo2 = nullptr;     // Baud
    QComboBox* Combo3 = nullptr;     // Parity
    QComboBox* Combo4 = nullptr;     // Data bits
    QComboBox* Combo5 = nullptr;     // Stop bits
    QLineEdit* Text30 = nullptr;     // Delay, the poll interval in ms
    QLineEdit* Text17 = nullptr;     // Address
    ActivityLamp* Shape4 = nullptr;  // activity lamp

    // Tuning group.
    QLineEdit* Text1 = nullptr;      // display value
    QLineEdit* Text18 = nullptr;     // linear-correction value
    QLineEdit* Text2 = nullptr;      // AD_TOTO
    QLineEdit* Text3 = nullptr;      // AD_GAIN
    QLineEdit* Text4 = nullptr;      // AD_OFFT
    QPushButton* Command8 = nullptr; // "CLEAR"
    QPushButton* Command4 = nullptr; // "RESET"

    // Settings group.
    QLineEdit* Text7 = nullptr;      // DS_H
    QLineEdit* Text8 = nullptr;      // DS_L
    QLineEdit* Text5 = nullptr;      // BAUD
    QLineEdit* Text6 = nullptr;      // ADD
    QPushButton* Command7 = nullptr; // settings "SAVE"

    // Status group.
    QLineEdit* Text9 = nullptr;  // frequ
    QLineEdit* Text10 = nullptr; // mode
    // Check1..Check8: bits 0..7 of mode.
    std::array<QCheckBox*, 8> flagBoxes{};

    // Linear-correction group.
    // Check9..Check13: "R_1".."R_5".
    std::array<QCheckBox*, 5> rangeBoxes{};
    // Text11..Text16: "ONE" upper, "ONE" lower, "TWO" upper, "TWO" lower, "THREE" upper,
    // "THREE" lower.
    std::array<QLineEdit*, 6> correctionFields{};
    QPushButton* Command9 = nullptr;  // "gather"
    QPushButton* Command10 = nullptr; // correction "SAVE"
    QPushButton* Command11 = nullptr; // "SAVE_ALL"

    // Counters group.
    QLineEdit* Text35 = nullptr; // Out
    QLineEdit* Text36 = nullptr; // In
    QLineEdit* Text25 = nullptr; // date and time
};

// Creates every control of the panel as a child of `window` at its place and size, with
// its caption or initial text, fonts and colours, and the group frames; sets the window's
// title, background and fixed client size. Lists stay empty: start-up fills them.
PanelControls buildPanelControls(QWidget& window);

// How many rows of the panel, from its top, hold what a technician must see while a tool
// window lies beside it: the title, the link group with the lamp, the tuning and settings
// groups with the readings and the status group with its flags (the A/D error and
// over-range flags lowest), down to the lower edge of their frames.
int panelRowsKeptInView();

} // namespace tirno
