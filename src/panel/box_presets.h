#pragma once

#include <QString>
#include <optional>

class QComboBox;

namespace tirno {

// What the technician asked the link group's boxes to hold at start (tirno --baud 19200
// ...): each text goes into its box after start-up, as if picked or typed there, before the
// window is first shown; a box without one keeps its start-up default, so that without any
// the window opens exactly as it always does.
struct BoxPresets {
    std::optional<QString> baud;     // Baud (Combo2)
    std::optional<QString> parity;   // Parity (Combo3)
    std::optional<QString> dataBits; // Data bits (Combo4)
    std::optional<QString> stopBits; // Stop bits (Combo5)
    std::optional<QString> address;  // Address (Text17)
    std::optional<QString> delay;    // Delay (Text30)

    // The line settings text the boxes then hold, e.g. "19200,E,8,1": the start-up
    // selections 9600, N, 8 and 1 where there is no preset.
    QString lineSettingsText() const;
};

// Puts `text` into an editable drop-down box: the entry of its list that reads so, or the
// text typed when the list has none.
void chooseText(QComboBox& box, const QString& text);

} // namespace tirno
