#include "control_table.h"

#include <array>

namespace tirno {
namespace {

using enum ControlKind;

constexpr FontLook arial(double points, bool bold = false, bool italic = false) {
    return {Typeface::Arial, points, bold, italic};
}
constexpr FontLook arialBoldItalic(double points) {
    return arial(points, true, true);
}

namespace looks {
constexpr ControlLook Plain{};
constexpr ControlLook Title{arialBoldItalic(42), colours::Blue, {}};
constexpr ControlLook Caption{arialBoldItalic(14.25), colours::LightGreen, {}};
constexpr ControlLook CorrectionCaption{arialBoldItalic(15), colours::LightGreen, {}};
constexpr ControlLook StatusCaption{arialBoldItalic(12), colours::LightGreen, {}};
constexpr ControlLook DelayCaption{arial(9), colours::LightGreen, {}};
constexpr ControlLook TuningTitle{arialBoldItalic(24), colours::Pink, {}};
constexpr ControlLook SettingsTitle{arialBoldItalic(24), colours::LightYellow, {}};
constexpr ControlLook LegendTitle{arialBoldItalic(18), colours::LightYellow, {}};
constexpr ControlLook LegendEntry{arialBoldItalic(15.75), colours::LightYellow, {}};
constexpr ControlLook ColumnOne{{}, colours::Blue, {}};
constexpr ControlLook ColumnTwoThree{{}, colours::DarkBlue, {}};
constexpr ControlLook Value{FontLook{Typeface::Songti, 12}, {}, {}};
constexpr ControlLook WhiteValue{FontLook{Typeface::Songti, 12}, {}, colours::White};
constexpr ControlLook StatusWord{arial(9), {}, {}};
constexpr ControlLook Flag{{}, colours::Red, colours::FlagYellow};
constexpr ControlLook Range{{}, {}, colours::Teal};
constexpr ControlLook Correction{{}, {}, colours::LightCyan};
constexpr ControlLook Counter{{}, colours::CounterCyan, colours::LightYellow};
constexpr ControlLook DateTime{{}, colours::Pink, colours::LightYellow};
} // namespace looks

constexpr std::array Controls = std::to_array<ControlSpec>({
    // 16 px wider than the drawing gives it: at 56 px bold italic "TIRNO" needs 174 px, and
    // the title must not read "TIRNC".
    {"Label34", Label, "TIRNO", {408, 16, 177, 57}, looks::Title},

    // Link group.
    {"Command2", Button, "Begain", {136, 104, 81, 33}, looks::Plain},
    {"Label9", Label, "Port", {224, 104, 39, 23}, looks::Caption},
    {"Combo1", DropDown, "", {304, 104, 89, 26}, looks::Plain},
    {"Label10", Label, "Baud", {400, 104, 48, 23}, looks::Caption},
    {"Combo2", DropDown, "", {480, 104, 81, 26}, looks::Plain},
    {"Label11", Label, "Parity", {576, 104, 55, 23}, looks::Caption},
    {"Combo3", DropDown, "", {640, 104, 57, 26}, looks::Plain},
    {"Label27", Label, "Delay", {712, 88, 41, 17}, looks::DelayCaption},
    {"Text30", TextField, "1000", {704, 104, 49, 25}, looks::Plain},
    {"Shape4", Lamp, "", {760, 112, 17, 17}, looks::Plain},
    {"Command3", Button, "Close/OP", {136, 144, 81, 33}, looks::Plain},
    {"Label12", Label, "Data bits", {216, 152, 89, 23}, looks::Caption},
    {"Combo4", DropDown, "", {304, 152, 89, 26}, looks::Plain},
    {"Label13", Label, "Stop bits", {392, 152, 83, 23}, looks::Caption},
    {"Combo5", DropDown, "", {480, 152, 81, 26}, looks::Plain},
    {"Label14", Label, "Address", {560, 152, 79, 23}, looks::Caption},
    {"Text17", TextField, "255", {640, 152, 57, 25}, looks::Plain},
    {"Command1", Button, "Reset", {704, 152, 57, 25}, looks::Plain},

    // Tuning group.
    {"Label1", Label, "调教部分:", {56, 224, 144, 39}, looks::TuningTitle},
    {"DS", Label, "显示值", {64, 264, 89, 25}, looks::Caption},
    {"Text1", TextField, "0", {160, 264, 97, 25}, looks::WhiteValue},
    {"Command8", Button, "CLEAR", {272, 264, 81, 25}, looks::Plain},
    {"Label26", Label, "线性校正", {64, 304, 97, 25}, looks::CorrectionCaption},
    {"Text18", TextField, "0", {160, 304, 97, 26}, looks::Plain},
    {"Label2", Label, "AD_TOTO", {64, 336, 97, 25}, looks::Caption},
    {"Text2", TextField, "0", {160, 336, 97, 25}, looks::Value},
    {"Label3", Label, "AD_GAIN", {64, 368, 89, 25}, looks::Caption},
    {"Text3", TextField, "0", {160, 368, 97, 25}, looks::Value},
    {"Label4", Label, "AD_OFFT", {64, 400, 97, 25}, looks::Caption},
    {"Text4", TextField, "0", {160, 400, 97, 25}, looks::Value},
    {"Command4", Button, "RESET", {272, 400, 81, 25}, looks::Plain},

    // Settings group.
    {"Label35", Label, "设定部分:", {440, 224, 153, 41}, looks::SettingsTitle},
    {"Label7", Label, "DS_H", {456, 272, 65, 25}, looks::Caption},
    {"Text7", TextField, "0", {520, 272, 89, 25}, looks::WhiteValue},
    {"Label8", Label, "DS_L", {456, 304, 57, 25}, looks::Caption},
    {"Text8", TextField, "0", {520, 304, 89, 25}, looks::Value},
    {"Label5", Label, "BAUD", {456, 336, 57, 25}, looks::Caption},
    {"Text5", TextField, "0", {520, 336, 89, 25}, looks::Value},
    {"Label6", Label, "ADD", {456, 368, 65, 25}, looks::Caption},
    {"Text6", TextField, "0", {520, 368, 89, 25}, looks::WhiteValue},
    {"Command7", Button, "SAVE", {560, 408, 81, 25}, looks::Plain},

    // Status group: the legend of the instrument's baud-rate codes, then the status words.
    {"Label20", Label, "BAUD:", {712, 216, 89, 25}, looks::LegendTitle},
    {"Label15", Label, "1:2400", {736, 248, 73, 25}, looks::LegendEntry},
    {"Label16", Label, "2:4800", {736, 264, 73, 25}, looks::LegendEntry},
    {"Label17", Label, "3:9600", {736, 280, 89, 25}, looks::LegendEntry},
    {"Label18", Label, "4:19200", {736, 296, 81, 25}, looks::LegendEntry},
    {"Label19", Label, "5:38400", {736, 312, 89, 25}, looks::LegendEntry},
    {"Label21", Label, "frequ", {728, 336, 41, 25}, looks::StatusCaption},
    {"Text9", TextField, "", {776, 336, 65, 22}, looks::StatusWord},
    {"Label22", Label, "mode", {728, 360, 41, 17}, looks::StatusCaption},
    {"Text10", TextField, "", {776, 360, 65, 22}, looks::StatusWord},
    {"Check8", CheckBox, "AD转换标志", {728, 384, 121, 18}, looks::Flag},
    {"Check7", CheckBox, "AD校准标志", {728, 400, 121, 18}, looks::Flag},
    {"Check6", CheckBox, "AD转换结束", {728, 416, 121, 18}, looks::Flag},
    {"Check5", CheckBox, "SIN3限幅标志", {728, 432, 121, 18}, looks::Flag},
    {"Check4", CheckBox, "快速滤波限幅", {728, 448, 121, 18}, looks::Flag},
    {"Check3", CheckBox, "校准结束标志", {728, 464, 121, 18}, looks::Flag},
    {"Check2", CheckBox, "AD错误标志", {728, 480, 121, 18}, looks::Flag},
    {"Check1", CheckBox, "AD超越标志", {728, 496, 121, 18}, looks::Flag},

    // Linear-correction group.
    {"Check9", CheckBox, "R_1", {24, 496, 65, 18}, looks::Range},
    {"Check10", CheckBox, "R_2", {24, 520, 65, 18}, looks::Range},
    {"Check11", CheckBox, "R_3", {24, 544, 65, 18}, looks::Range},
    {"Check12", CheckBox, "R_4", {24, 568, 65, 18}, looks::Range},
    {"Check13", CheckBox, "R_5", {24, 592, 65, 18}, looks::Range},
    {"Label23", Label, "ONE", {120, 496, 41, 17}, looks::ColumnOne},
    {"Label24", Label, "TWO", {248, 496, 41, 17}, looks::ColumnTwoThree},
    {"Label25", Label, "THREE", {360, 496, 57, 17}, looks::ColumnTwoThree},
    {"Text11", TextField, "0", {96, 520, 89, 26}, looks::Correction},
    {"Text13", TextField, "0", {224, 520, 97, 26}, looks::Correction},
    {"Text15", TextField, "0", {344, 520, 97, 26}, looks::Correction},
    {"Command9", Button, "gather", {448, 520, 81, 25}, looks::Plain},
    {"Text12", TextField, "0", {96, 560, 89, 26}, looks::Correction},
    {"Text14", TextField, "0", {224, 560, 97, 26}, looks::Correction},
    {"Text16", TextField, "0", {344, 560, 97, 26}, looks::Correction},
    {"Command10", Button, "SAVE", {448, 560, 81, 25}, looks::Plain},
    {"Command11", Button, "SAVE_ALL", {424, 592, 105, 25}, looks::Plain},

    // Counters group.
    {"Label32", Label, "Out", {552, 568, 25, 17}, looks::Plain},
    {"Label31", Label, "In", {640, 568, 17, 17}, looks::Plain},
    {"Label33", Label, "Time", {728, 568, 35, 18}, looks::Plain},
    {"Text35", TextField, "0", {552, 584, 89, 25}, looks::Counter},
    {"Text36", TextField, "0", {640, 584, 89, 25}, looks::Counter},
    {"Text25", TextField, "", {728, 584, 153, 25}, looks::DateTime},
});

constexpr QRect fromCorners(int left, int top, int right, int bottom) {
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

constexpr std::array GroupFrames = std::to_array<GroupFrameSpec>({
    {"linkFrame", fromCorners(120, 88, 784, 184), colours::Magenta, colours::Magenta},
    {"tuningFrame", fromCorners(48, 216, 408, 448), colours::Teal, colours::Teal},
    {"settingsFrame", fromCorners(432, 216, 680, 448), colours::Green, colours::Green},
    {"statusFrame", fromCorners(696, 216, 872, 528), colours::Blue, colours::Blue},
    {"countersFrame", fromCorners(544, 560, 888, 616), colours::LightCyan, colours::LightGreen},
});

} // namespace

std::span<const ControlSpec> controlTable() {
    return Controls;
}
std::span<const GroupFrameSpec> groupFrameTable() {
    return GroupFrames;
}

} // namespace tirno
