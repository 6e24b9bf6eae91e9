#include "control_table.h"

#include <array>

namespace tirno {
namespace {

// A label is bound nowhere: no code reads or writes a caption.
constexpr ControlBinding Unbound{};

// Check1..Check8 show bits 0..7 of mode.
constexpr ControlBinding modeBit(std::size_t bit) {
    // The bit is one less than the number in the control's name: Check8 passes 7 and is bound to
    // flagBoxes[7]. Mode boxes and range boxes are both QCheckBox, and only the array size in the
    // type tells the two alternatives of ControlBinding apart.
    return InArray<QCheckBox, ModeFlagCount>{&PanelControls::flagBoxes, bit};
}
// Check9..Check13 are the ranges "R_1".."R_5".
constexpr ControlBinding range(std::size_t number) {
    // Counts from one, as the captions do, while the array counts from zero: range(1) is
    // rangeBoxes[0] and range(5) is rangeBoxes[4]. Zero is not allowed, because the unsigned
    // subtraction would wrap to a huge index.
    return InArray<QCheckBox, 5>{&PanelControls::rangeBoxes, number - 1};
}
// Text11..Text16, in the order of the correction registers.
constexpr ControlBinding correction(std::size_t index) {
    // Counts from zero, unlike range(): Text11 is index 0 and Text16 is index 5. On the panel the
    // indices run down the columns, so ONE holds 0 and 1, TWO holds 2 and 3, and THREE holds 4 and
    // 5.
    return InArray<QLineEdit, CorrectionValueCount>{&PanelControls::correctionFields, index};
}

// The size is in points, not pixels, and may be a fraction.
constexpr FontLook arial(double points, bool bold = false, bool italic = false) {
    return {Typeface::Arial, points, bold, italic};
}
constexpr FontLook arialBoldItalic(double points) {
    return arial(points, true, true);
}

namespace looks {
// A look is a font followed by two colours, and empty braces leave a member at its default.
constexpr ControlLook Plain{};
constexpr ControlLook Title{arialBoldItalic(42), colours::Blue, {}};
constexpr ControlLook Caption{arialBoldItalic(14.25), colours::LightGreen, {}};
constexpr ControlLook CorrectionCaption{arialBoldItalic(15), colours::LightGreen, {}};
constexpr ControlLook StatusCaption{arialBoldItalic(12), colours::LightGreen, {}};
// Upright and only 12 pixels high at 96 dpi, for a place 17 pixels high.
constexpr ControlLook DelayCaption{arial(9), colours::LightGreen, {}};
constexpr ControlLook TuningTitle{arialBoldItalic(24), colours::Pink, {}};
constexpr ControlLook SettingsTitle{arialBoldItalic(24), colours::LightYellow, {}};
constexpr ControlLook LegendTitle{arialBoldItalic(18), colours::LightYellow, {}};
constexpr ControlLook LegendEntry{arialBoldItalic(15.75), colours::LightYellow, {}};
constexpr ControlLook ColumnOne{{}, colours::Blue, {}};
constexpr ControlLook ColumnTwoThree{{}, colours::DarkBlue, {}};
constexpr ControlLook Value{FontLook{Typeface::Songti, 12}, {}, {}};
// Differs from Value only in the last colour; Text1, Text6 and Text7 use it.
constexpr ControlLook WhiteValue{FontLook{Typeface::Songti, 12}, {}, colours::White};
constexpr ControlLook StatusWord{arial(9), {}, {}};
constexpr ControlLook Flag{{}, colours::Red, colours::FlagYellow};
constexpr ControlLook Range{{}, {}, colours::Teal};
constexpr ControlLook Correction{{}, {}, colours::LightCyan};
constexpr ControlLook Counter{{}, colours::CounterCyan, colours::LightYellow};
constexpr ControlLook DateTime{{}, colours::Pink, colours::LightYellow};
} // namespace looks

// The captions are the instrument maker's texts; buildPanelControls shows each in the panel's
// language. The numbers of the fields and the legend read the same in any language.
constexpr std::array Controls = std::to_array<ControlSpec>({
    // 16 px wider than the drawing gives it: at 56 px bold italic "TIRNO" needs 174 px, and
    // the title must not read "TIRNC".
    {"Label34", Unbound, "TIRNO", {408, 16, 177, 57}, looks::Title},

    // Link group.
    {"Command2",
     &PanelControls::Command2,
     QT_TRANSLATE_NOOP("tirno::PanelControls", "Begain"),
     {136, 104, 81, 33},
     looks::Plain},
    {"Label9",
     Unbound,
     QT_TRANSLATE_NOOP("tirno::PanelControls", "Port"),
     {224, 104, 39, 23},
     looks::Caption},
    {"Combo1", &PanelControls::Combo1, "", {304, 104, 89, 26}, looks::Plain},
    {"Label10",
     Unbound,
     QT_TRANSLATE_NOOP("tirno::PanelControls", "Baud"),
     {400, 104, 48, 23},
     looks::Caption},
    {"Combo2", &PanelControls::Combo2, "", {480, 104, 81, 26}, looks::Plain},
    {"Label11",
     Unbound,
     QT_TRANSLATE_NOOP("tirno::PanelControls", "Parity"),
     {576, 104, 55, 23},
     looks::Caption},
    {"Combo3", &PanelControls::Combo3, "", {640, 104, 57, 26}, looks::Plain},
    {"Label27",
     Unbound,
     QT_TRANSLATE_NOOP("tirno::PanelControls", "Delay"),
     {712, 88, 41, 17},
     looks::DelayCaption},
    {"Text30", &PanelControls::Text30, "1000", {704, 104, 49, 25}, looks::Plain},
    {"Shape4", &PanelControls::Shape4, "", {760, 112, 17, 17}, looks::Plain},
    {"Command3",
     &PanelControls::Command3,
     QT_TRANSLATE_NOOP("tirno::PanelControls", "Close/OP"),
     {136, 144, 81, 33},
     looks::Plain},
    {"Label12",
     Unbound,
     QT_TRANSLATE_NOOP("tirno::PanelControls", "Data bits"),
     {216, 152, 89, 23},
     looks::Caption},
    {"Combo4", &PanelControls::Combo4, "", {304, 152, 89, 26}, looks::Plain},
    {"Label13",
     Unbound,
     QT_TRANSLATE_NOOP("tirno::PanelControls", "Stop bits"),
     {392, 152, 83, 23},
     looks::Caption},
    {"Combo5", &PanelControls::Combo5, "", {480, 152, 81, 26}, looks::Plain},
    {"Label14",
     Unbound,
     QT_TRANSLATE_NOOP("tirno::PanelControls", "Address"),
     {560, 152, 79, 23},
     looks::Caption},
    {"Text17", &PanelControls::Text17, "255", {640, 152, 57, 25}, looks::Plain},
    {"Command1",
     &PanelControls::Command1,
     QT_TRANSLATE_NOOP("tirno::PanelControls", "Reset"),
     {704, 152, 57, 25},
     looks::Plain},

    // Tuning group.
    {"Label1",
     Unbound,
     QT_TRANSLATE_NOOP("tirno::PanelControls", "调教部分:"),
     {56, 224, 144, 39},
     looks::TuningTitle},
    {"DS",
     Unbound,
     QT_TRANSLATE_NOOP("tirno::PanelControls", "显示值"),
     {64, 264, 89, 25},
     looks::Caption},
    {"Text1", &PanelControls::Text1, "0", {160, 264, 97, 25}, looks::WhiteValue},
    {"Command8",
     &PanelControls::Command8,
     QT_TRANSLATE_NOOP("tirno::PanelControls", "CLEAR"),
     {272, 264, 81, 25},
     looks::Plain},
    {"Label26",
     Unbound,
     QT_TRANSLATE_NOOP("tirno::PanelControls", "线性校正"),
     {64, 304, 97, 25},
     looks::CorrectionCaption},
    {"Text18", &PanelControls::Text18, "0", {160, 304, 97, 26}, looks::Plain},
    {"Label2",
     Unbound,
     QT_TRANSLATE_NOOP("tirno::PanelControls", "AD_TOTO"),
     {64, 336, 97, 25},
     looks::Caption},
    {"Text2", &PanelControls::Text2, "0", {160, 336, 97, 25}, looks::Value},
    {"Label3",
     Unbound,
     QT_TRANSLATE_NOOP("tirno::PanelControls", "AD_GAIN"),
     {64, 368, 89, 25},
     looks::Caption},
    {"Text3", &PanelControls::Text3, "0", {160, 368, 97, 25}, looks::Value},
    {"Label4",
     Unbound,
     QT_TRANSLATE_NOOP("tirno::PanelControls", "AD_OFFT"),
     {64, 400, 97, 25},
     looks::Caption},
    {"Text4", &PanelControls::Text4, "0", {160, 400, 97, 25}, looks::Value},
    {"Command4",
     &PanelControls::Command4,
     QT_TRANSLATE_NOOP("tirno::PanelControls", "RESET"),
     {272, 400, 81, 25},
     looks::Plain},

    // Settings group.
    {"Label35",
     Unbound,
     QT_TRANSLATE_NOOP("tirno::PanelControls", "设定部分:"),
     {440, 224, 153, 41},
     looks::SettingsTitle},
    {"Label7",
     Unbound,
     QT_TRANSLATE_NOOP("tirno::PanelControls", "DS_H"),
     {456, 272, 65, 25},
     looks::Caption},
    {"Text7", &PanelControls::Text7, "0", {520, 272, 89, 25}, looks::WhiteValue},
    {"Label8",
     Unbound,
     QT_TRANSLATE_NOOP("tirno::PanelControls", "DS_L"),
     {456, 304, 57, 25},
     looks::Caption},
    {"Text8", &PanelControls::Text8, "0", {520, 304, 89, 25}, looks::Value},
    {"Label5",
     Unbound,
     QT_TRANSLATE_NOOP("tirno::PanelControls", "BAUD"),
     {456, 336, 57, 25},
     looks::Caption},
    {"Text5", &PanelControls::Text5, "0", {520, 336, 89, 25}, looks::Value},
    {"Label6",
     Unbound,
     QT_TRANSLATE_NOOP("tirno::PanelControls", "ADD"),
     {456, 368, 65, 25},
     looks::Caption},
    {"Text6", &PanelControls::Text6, "0", {520, 368, 89, 25}, looks::WhiteValue},
    {"Command7",
     &PanelControls::Command7,
     QT_TRANSLATE_NOOP("tirno::PanelControls", "SAVE"),
     {560, 408, 81, 25},
     looks::Plain},

    // Status group: the legend of the instrument's baud-rate codes, then the status words.
    {"Label20",
     Unbound,
     QT_TRANSLATE_NOOP("tirno::PanelControls", "BAUD:"),
     {712, 216, 89, 25},
     looks::LegendTitle},
    {"Label15", Unbound, "1:2400", {736, 248, 73, 25}, looks::LegendEntry},
    {"Label16", Unbound, "2:4800", {736, 264, 73, 25}, looks::LegendEntry},
    {"Label17", Unbound, "3:9600", {736, 280, 89, 25}, looks::LegendEntry},
    {"Label18", Unbound, "4:19200", {736, 296, 81, 25}, looks::LegendEntry},
    {"Label19", Unbound, "5:38400", {736, 312, 89, 25}, looks::LegendEntry},
    {"Label21",
     Unbound,
     QT_TRANSLATE_NOOP("tirno::PanelControls", "frequ"),
     {728, 336, 41, 25},
     looks::StatusCaption},
    {"Text9", &PanelControls::Text9, "", {776, 336, 65, 22}, looks::StatusWord},
    // Two pixels wider than drawn, like Label32 by one: at their pixel sizes "mode" in bold
    // italic and "Out" are a little wider than the places given them, and lost their last
    // column of ink.
    {"Label22",
     Unbound,
     QT_TRANSLATE_NOOP("tirno::PanelControls", "mode"),
     {728, 360, 43, 17},
     looks::StatusCaption},
    {"Text10", &PanelControls::Text10, "", {776, 360, 65, 22}, looks::StatusWord},
    {"Check8",
     modeBit(7),
     QT_TRANSLATE_NOOP("tirno::PanelControls", "AD转换标志"),
     {728, 384, 121, 18},
     looks::Flag},
    {"Check7",
     modeBit(6),
     QT_TRANSLATE_NOOP("tirno::PanelControls", "AD校准标志"),
     {728, 400, 121, 18},
     looks::Flag},
    {"Check6",
     modeBit(5),
     QT_TRANSLATE_NOOP("tirno::PanelControls", "AD转换结束"),
     {728, 416, 121, 18},
     looks::Flag},
    {"Check5",
     modeBit(4),
     QT_TRANSLATE_NOOP("tirno::PanelControls", "SIN3限幅标志"),
     {728, 432, 121, 18},
     looks::Flag},
    {"Check4",
     modeBit(3),
     QT_TRANSLATE_NOOP("tirno::PanelControls", "快速滤波限幅"),
     {728, 448, 121, 18},
     looks::Flag},
    {"Check3",
     modeBit(2),
     QT_TRANSLATE_NOOP("tirno::PanelControls", "校准结束标志"),
     {728, 464, 121, 18},
     looks::Flag},
    {"Check2",
     modeBit(1),
     QT_TRANSLATE_NOOP("tirno::PanelControls", "AD错误标志"),
     {728, 480, 121, 18},
     looks::Flag},
    {"Check1",
     modeBit(0),
     QT_TRANSLATE_NOOP("tirno::PanelControls", "AD超越标志"),
     {728, 496, 121, 18},
     looks::Flag},

    // Linear-correction group.
    {"Check9",
     range(1),
     QT_TRANSLATE_NOOP("tirno::PanelControls", "R_1"),
     {24, 496, 65, 18},
     looks::Range},
    {"Check10",
     range(2),
     QT_TRANSLATE_NOOP("tirno::PanelControls", "R_2"),
     {24, 520, 65, 18},
     looks::Range},
    {"Check11",
     range(3),
     QT_TRANSLATE_NOOP("tirno::PanelControls", "R_3"),
     {24, 544, 65, 18},
     looks::Range},
    {"Check12",
     range(4),
     QT_TRANSLATE_NOOP("tirno::PanelControls", "R_4"),
     {24, 568, 65, 18},
     looks::Range},
    {"Check13",
     range(5),
     QT_TRANSLATE_NOOP("tirno::PanelControls", "R_5"),
     {24, 592, 65, 18},
     looks::Range},
    {"Label23",
     Unbound,
     QT_TRANSLATE_NOOP("tirno::PanelControls", "ONE"),
     {120, 496, 41, 17},
     looks::ColumnOne},
    {"Label24",
     Unbound,
     QT_TRANSLATE_NOOP("tirno::PanelControls", "TWO"),
     {248, 496, 41, 17},
     looks::ColumnTwoThree},
    {"Label25",
     Unbound,
     QT_TRANSLATE_NOOP("tirno::PanelControls", "THREE"),
     {360, 496, 57, 17},
     looks::ColumnTwoThree},
    {"Text11", correction(0), "0", {96, 520, 89, 26}, looks::Correction},
    {"Text13", correction(2), "0", {224, 520, 97, 26}, looks::Correction},
    {"Text15", correction(4), "0", {344, 520, 97, 26}, looks::Correction},
    {"Command9",
     &PanelControls::Command9,
     QT_TRANSLATE_NOOP("tirno::PanelControls", "gather"),
     {448, 520, 81, 25},
     looks::Plain},
    {"Text12", correction(1), "0", {96, 560, 89, 26}, looks::Correction},
    {"Text14", correction(3), "0", {224, 560, 97, 26}, looks::Correction},
    {"Text16", correction(5), "0", {344, 560, 97, 26}, looks::Correction},
    {"Command10",
     &PanelControls::Command10,
     QT_TRANSLATE_NOOP("tirno::PanelControls", "SAVE"),
     {448, 560, 81, 25},
     looks::Plain},
    {"Command11",
     &PanelControls::Command11,
     QT_TRANSLATE_NOOP("tirno::PanelControls", "SAVE_ALL"),
     {424, 592, 105, 25},
     looks::Plain},

    // Counters group.
    {"Label32",
     Unbound,
     QT_TRANSLATE_NOOP("tirno::PanelControls", "Out"),
     {552, 568, 26, 17},
     looks::Plain},
    {"Label31",
     Unbound,
     QT_TRANSLATE_NOOP("tirno::PanelControls", "In"),
     {640, 568, 17, 17},
     looks::Plain},
    {"Label33",
     Unbound,
     QT_TRANSLATE_NOOP("tirno::PanelControls", "Time"),
     {728, 568, 35, 18},
     looks::Plain},
    {"Text35", &PanelControls::Text35, "0", {552, 584, 89, 25}, looks::Counter},
    {"Text36", &PanelControls::Text36, "0", {640, 584, 89, 25}, looks::Counter},
    {"Text25", &PanelControls::Text25, "", {728, 584, 153, 25}, looks::DateTime},
});

// Both corners belong to the rectangle, so each side is one pixel longer than the difference:
// linkFrame, from 120 to 784 and from 88 to 184, is 665 wide and 97 high.
constexpr QRect fromCorners(int left, int top, int right, int bottom) {
    // Four plain integers would be taken as x, y, width and height instead.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The last colour is that of the right side and must be given even where it equals the first. Only
// countersFrame has two different ones, and there the right side's colour also takes both right
// corners, because DashedFrame draws that edge last. The linear-correction group has no frame.
constexpr std::array GroupFrames = std::to_array<GroupFrameSpec>({
    {"linkFrame", fromCorners(120, 88, 784, 184), colours::Magenta, colours::Magenta},
    {"tuningFrame", fromCorners(48, 216, 408, 448), colours::Teal, colours::Teal},
    {"settingsFrame", fromCorners(432, 216, 680, 448), colours::Green, colours::Green},
    {"statusFrame", fromCorners(696, 216, 872, 528), colours::Blue, colours::Blue},
    {"countersFrame", fromCorners(544, 560, 888, 616), colours::LightCyan, colours::LightGreen},
});

} // namespace

// The span refers to the static array and copies nothing, so it stays valid for the whole run and
// the caller owns nothing.
std::span<const ControlSpec> controlTable() {
    return Controls;
}
std::span<const GroupFrameSpec> groupFrameTable() {
    return GroupFrames;
}

} // namespace tirno
