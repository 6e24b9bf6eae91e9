/*
 * Writes a decoded reading into the panel's fields and reads the range boxes back as ticks. The
 * three show methods each fill their own group of fields from the same ReadingView, so one group
 * can be refreshed without overwriting the others. Their text goes through writeField.
 */
#include "field_text.h"
#include "panel_window.h"
#include "protocol/text_forms.h"

#include <algorithm>

namespace tirno {
namespace {

void writeField(QLineEdit* field, const std::string& text) {
    showText(field, QString::fromStdString(text));
}

} // namespace

// The flag boxes are written from Check8 down to Check1, every box on every reply.
void PanelWindow::showReading(const ReadingView& view) {
    writeField(c_.Text1, formatTenths(view.DisplayValue));
    writeField(c_.Text18, formatTenths(view.LinearCorrectionValue));
    writeField(c_.Text2, formatPlain(view.AD_TOTO));
    writeField(c_.Text3, formatPlain(view.AD_GAIN));
    writeField(c_.Text4, formatPlain(view.AD_OFFT));
    writeField(c_.Text9, formatPlain(view.frequ));
    writeField(c_.Text10, formatPlain(view.mode));
    // The index is tested before it is lowered, so the body still runs for 0 and the unsigned
    // count cannot wrap inside it.
    for (std::size_t bit = c_.flagBoxes.size(); bit-- > 0;) {
        // Bit n of the mode drives box n: a mode of 5, binary 101, ticks boxes 0 and 2 and clears
        // the rest.
        c_.flagBoxes[bit]->setChecked((view.mode >> bit & 1U) != 0);
    }
}

void PanelWindow::showCorrectionValues(const ReadingView& view) {
    for (std::size_t i = 0; i < c_.correctionFields.size(); ++i) {
        writeField(c_.correctionFields[i], formatPlain(view.corrections[i]));
    }
}

void PanelWindow::showSettings(const ReadingView& view) {
    writeField(c_.Text5, formatPlain(view.BAUD));
    writeField(c_.Text6, formatPlain(view.ADD));
    writeField(c_.Text7, formatPlain(view.DS_H));
    writeField(c_.Text8, formatPlain(view.DS_L));
}

RangeTicks PanelWindow::rangeTicks() const {
    RangeTicks ticks{};
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        ticks[i] = c_.rangeBoxes[i]->isChecked();
    }
    return ticks;
}

bool PanelWindow::anyRangeTicked() const {
    // Held in a local so that both iterators below belong to the same array.
    const RangeTicks ticks = rangeTicks();
    return std::find(ticks.begin(), ticks.end(), true) != ticks.end();
}

} // namespace tirno
