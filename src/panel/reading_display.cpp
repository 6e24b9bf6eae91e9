#include "field_text.h"
#include "panel_window.h"
#include "protocol/text_forms.h"

namespace tirno {
namespace {

void writeField(QLineEdit* field, const std::string& text) {
    showText(field, QString::fromStdString(text));
}

} // namespace

// Live readings are written from every reply. The settings and correction fields hold what
// the technician types and are overwritten only once after their refresh flag was armed;
// the correction fields only while a range box is ticked.
void PanelWindow::showReading(const ReadingView& view) {
    writeField(c_.Text1, formatTenths(view.DisplayValue));
    writeField(c_.Text18, formatTenths(view.LinearCorrectionValue));
    writeField(c_.Text2, formatPlain(view.AD_TOTO));
    writeField(c_.Text3, formatPlain(view.AD_GAIN));
    writeField(c_.Text4, formatPlain(view.AD_OFFT));
    writeField(c_.Text9, formatPlain(view.frequ));
    writeField(c_.Text10, formatPlain(view.mode));
    for (std::size_t bit = c_.flagBoxes.size(); bit-- > 0;) {
        c_.flagBoxes[bit]->setChecked((view.mode >> bit & 1U) != 0);
    }

    const auto ticks = rangeTicks();
    const bool anyRangeTicked = std::find(ticks.begin(), ticks.end(), true) != ticks.end();
    if (anyRangeTicked && flags_.CorrectionRefreshPending) {
        for (std::size_t i = 0; i < c_.correctionFields.size(); ++i) {
            writeField(c_.correctionFields[i], formatPlain(view.corrections[i]));
        }
        flags_.CorrectionRefreshPending = false;
    }
    if (flags_.SettingsRefreshPending) {
        writeField(c_.Text5, formatPlain(view.BAUD));
        writeField(c_.Text6, formatPlain(view.ADD));
        writeField(c_.Text7, formatPlain(view.DS_H));
        writeField(c_.Text8, formatPlain(view.DS_L));
        flags_.SettingsRefreshPending = false;
    }
}

std::array<bool, 5> PanelWindow::rangeTicks() const {
    std::array<bool, 5> ticks{};
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        ticks[i] = c_.rangeBoxes[i]->isChecked();
    }
    return ticks;
}

} // namespace tirno
