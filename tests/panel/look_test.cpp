#include "language/language.h"
#include "panel/activity_lamp.h"
#include "panel/dashed_frame.h"
#include "panel/paint/frame_pacer.h"
#include "panel/panel_controls.h"
#include "panel/time_format.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLabel>
#include <QRawFont>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTextLayout>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <vector>

namespace tirno {
namespace {

// Background samples and frame lines are compared with these values exactly; text colours only
// within the tolerance of rectHoldsColour.
constexpr QColor PanelGrey{192, 192, 192};
constexpr QColor White{255, 255, 255};
constexpr QColor Red{255, 0, 0};
constexpr QColor Green{0, 128, 0};
constexpr QColor Blue{0, 0, 255};
constexpr QColor DarkBlue{0, 0, 192};
constexpr QColor Magenta{255, 0, 255};
constexpr QColor Teal{0, 192, 192};
constexpr QColor Pink{255, 128, 255};
constexpr QColor LightGreen{192, 255, 192};
constexpr QColor LightCyan{192, 255, 255};
constexpr QColor CounterCyan{128, 255, 255};
constexpr QColor LightYellow{255, 255, 192};
constexpr QColor FlagYellow{255, 255, 128};

// One line of the table below. The members are plain pointers and a QRect so that the table can be
// constexpr. The text is UTF-8 and goes through fromUtf8, while the two names are read as Latin-1.
struct ExpectedControl {
    const char* name;
    // Compared with the class name in the widget's meta-object, which is why the lamp's entry
    // carries its namespace.
    const char* className;
    const char* text;
    // Left, top, width and height in the window's own pixels, relative to the window, as
    // geometry() reports them for a direct child.
    QRect place;
};

constexpr const char* Label = "QLabel";
constexpr const char* Field = "QLineEdit";
constexpr const char* DropDown = "QComboBox";
constexpr const char* Button = "QPushButton";
constexpr const char* CheckBox = "QCheckBox";
constexpr const char* Lamp = "tirno::ActivityLamp";

// Every control of the panel as the instrument's documentation lists it. The drop-down boxes
// are editable and show no text until start-up fills and selects their lists; no box is
// ticked.
constexpr ExpectedControl ExpectedControls[] = {
    {"Label34", Label, "TIRNO", {408, 16, 177, 57}},
    {"Command2", Button, "Begain", {136, 104, 81, 33}},
    {"Label9", Label, "Port", {224, 104, 39, 23}},
    {"Combo1", DropDown, "", {304, 104, 89, 26}},
    {"Label10", Label, "Baud", {400, 104, 48, 23}},
    {"Combo2", DropDown, "", {480, 104, 81, 26}},
    {"Label11", Label, "Parity", {576, 104, 55, 23}},
    {"Combo3", DropDown, "", {640, 104, 57, 26}},
    {"Label27", Label, "Delay", {712, 88, 41, 17}},
    {"Text30", Field, "1000", {704, 104, 49, 25}},
    {"Shape4", Lamp, "", {760, 112, 17, 17}},
    {"Command3", Button, "Close/OP", {136, 144, 81, 33}},
    {"Label12", Label, "Data bits", {216, 152, 89, 23}},
    {"Combo4", DropDown, "", {304, 152, 89, 26}},
    {"Label13", Label, "Stop bits", {392, 152, 83, 23}},
    {"Combo5", DropDown, "", {480, 152, 81, 26}},
    {"Label14", Label, "Address", {560, 152, 79, 23}},
    {"Text17", Field, "255", {640, 152, 57, 25}},
    {"Command1", Button, "Reset", {704, 152, 57, 25}},
    {"Label1", Label, "调教部分:", {56, 224, 144, 39}},
    {"DS", Label, "显示值", {64, 264, 89, 25}},
    {"Text1", Field, "0", {160, 264, 97, 25}},
    {"Command8", Button, "CLEAR", {272, 264, 81, 25}},
    {"Label26", Label, "线性校正", {64, 304, 97, 25}},
    {"Text18", Field, "0", {160, 304, 97, 26}},
    {"Label2", Label, "AD_TOTO", {64, 336, 97, 25}},
    {"Text2", Field, "0", {160, 336, 97, 25}},
    {"Label3", Label, "AD_GAIN", {64, 368, 89, 25}},
    {"Text3", Field, "0", {160, 368, 97, 25}},
    {"Label4", Label, "AD_OFFT", {64, 400, 97, 25}},
    {"Text4", Field, "0", {160, 400, 97, 25}},
    {"Command4", Button, "RESET", {272, 400, 81, 25}},
    {"Label35", Label, "设定部分:", {440, 224, 153, 41}},
    {"Label7", Label, "DS_H", {456, 272, 65, 25}},
    {"Text7", Field, "0", {520, 272, 89, 25}},
    {"Label8", Label, "DS_L", {456, 304, 57, 25}},
    {"Text8", Field, "0", {520, 304, 89, 25}},
    {"Label5", Label, "BAUD", {456, 336, 57, 25}},
    {"Text5", Field, "0", {520, 336, 89, 25}},
    {"Label6", Label, "ADD", {456, 368, 65, 25}},
    {"Text6", Field, "0", {520, 368, 89, 25}},
    {"Command7", Button, "SAVE", {560, 408, 81, 25}},
    {"Label20", Label, "BAUD:", {712, 216, 89, 25}},
    {"Label15", Label, "1:2400", {736, 248, 73, 25}},
    {"Label16", Label, "2:4800", {736, 264, 73, 25}},
    {"Label17", Label, "3:9600", {736, 280, 89, 25}},
    {"Label18", Label, "4:19200", {736, 296, 81, 25}},
    {"Label19", Label, "5:38400", {736, 312, 89, 25}},
    {"Label21", Label, "frequ", {728, 336, 41, 25}},
    {"Text9", Field, "", {776, 336, 65, 22}},
    {"Label22", Label, "mode", {728, 360, 43, 17}},
    {"Text10", Field, "", {776, 360, 65, 22}},
    {"Check8", CheckBox, "AD转换标志", {728, 384, 121, 18}},
    {"Check7", CheckBox, "AD校准标志", {728, 400, 121, 18}},
    {"Check6", CheckBox, "AD转换结束", {728, 416, 121, 18}},
    {"Check5", CheckBox, "SIN3限幅标志", {728, 432, 121, 18}},
    {"Check4", CheckBox, "快速滤波限幅", {728, 448, 121, 18}},
    {"Check3", CheckBox, "校准结束标志", {728, 464, 121, 18}},
    {"Check2", CheckBox, "AD错误标志", {728, 480, 121, 18}},
    {"Check1", CheckBox, "AD超越标志", {728, 496, 121, 18}},
    {"Check9", CheckBox, "R_1", {24, 496, 65, 18}},
    {"Check10", CheckBox, "R_2", {24, 520, 65, 18}},
    {"Check11", CheckBox, "R_3", {24, 544, 65, 18}},
    {"Check12", CheckBox, "R_4", {24, 568, 65, 18}},
    {"Check13", CheckBox, "R_5", {24, 592, 65, 18}},
    {"Label23", Label, "ONE", {120, 496, 41, 17}},
    {"Label24", Label, "TWO", {248, 496, 41, 17}},
    {"Label25", Label, "THREE", {360, 496, 57, 17}},
    {"Text11", Field, "0", {96, 520, 89, 26}},
    {"Text13", Field, "0", {224, 520, 97, 26}},
    {"Text15", Field, "0", {344, 520, 97, 26}},
    {"Command9", Button, "gather", {448, 520, 81, 25}},
    {"Text12", Field, "0", {96, 560, 89, 26}},
    {"Text14", Field, "0", {224, 560, 97, 26}},
    {"Text16", Field, "0", {344, 560, 97, 26}},
    {"Command10", Button, "SAVE", {448, 560, 81, 25}},
    {"Command11", Button, "SAVE_ALL", {424, 592, 105, 25}},
    {"Label32", Label, "Out", {552, 568, 26, 17}},
    {"Label31", Label, "In", {640, 568, 17, 17}},
    {"Label33", Label, "Time", {728, 568, 35, 18}},
    {"Text35", Field, "0", {552, 584, 89, 25}},
    {"Text36", Field, "0", {640, 584, 89, 25}},
    {"Text25", Field, "", {728, 584, 153, 25}},
};

// With --language en the captions the instrument maker wrote in Chinese read in English, each
// short enough for the control the maker gave it; the rest read as in ExpectedControls.
struct EnglishCaption {
    const char* name;
    const char* text;
};

constexpr EnglishCaption EnglishCaptions[] = {
    {"Label1", "Tuning:"},      {"DS", "Display"},         {"Label26", "Lin. corr."},
    {"Label35", "Settings:"},   {"Check8", "AD converts"}, {"Check7", "AD calibrates"},
    {"Check6", "AD conv. end"}, {"Check5", "SIN3 limit"},  {"Check4", "Fast-filt. limit"},
    {"Check3", "Calib. done"},  {"Check2", "AD error"},    {"Check1", "AD overrange"},
};

// The language this run of the test builds the panel in (the command line's --english).
Language testedLanguage = Language::Chinese;

// The caption or initial text `expected` shows in the language tested.
QString expectedText(const ExpectedControl& expected) {
    if (testedLanguage == Language::English) {
        for (const EnglishCaption& english : EnglishCaptions) {
            if (qstrcmp(english.name, expected.name) == 0) {
                return QString::fromUtf8(english.text);
            }
        }
    }
    return QString::fromUtf8(expected.text);
}

// The text a control shows, whatever its kind.
QString shownText(const QWidget& widget) {
    // The last cast, to QAbstractButton, covers push buttons and check boxes alike.
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        return label->text();
    }
    if (const auto* field = qobject_cast<const QLineEdit*>(&widget)) {
        return field->text();
    }
    if (const auto* box = qobject_cast<const QComboBox*>(&widget)) {
        return box->currentText();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        return button->text();
    }
    // The lamp ends here. Its null string compares equal to the empty text in its table entry.
    return {};
}

// Looks at UTF-16 units, and the halves of a surrogate pair lie far above 0x80, so characters
// outside the basic plane also count as non-ASCII. An empty text counts as ASCII.
bool isAscii(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// The panel as buildPanelControls leaves it.
struct BuiltPanel {
    // Must be declared before the controls: members are initialised in order of declaration, and
    // buildPanelControls needs a finished window.
    QWidget window;
    PanelControls controls = buildPanelControls(window);

    // Searches all descendants by object name and gives null when there is none, so callers check
    // the result before they use it.
    QWidget* find(const char* name) const { return window.findChild<QWidget*>(name); }
};

// Antialiased text has few pixels of exactly its colour; a pixel this close to it shows that
// the glyphs were drawn in that colour and not in the style's own.
bool rectHoldsColour(const QImage& image, const QRect& rect, const QColor& colour) {
    // Allowed difference in each channel, inclusive. It must stay well below the distance between
    // a text colour and its background, or the background alone would pass: light green (192, 255,
    // 192) on panel grey (192, 192, 192) differs only in green, by 63.
    constexpr int Tolerance = 24;
    // bottom() and right() are the last row and column inside a QRect, hence the inclusive bounds.
    // An empty rectangle runs no iteration and gives false.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) <= Tolerance &&
                std::abs(pixel.green() - colour.green()) <= Tolerance &&
                std::abs(pixel.blue() - colour.blue()) <= Tolerance) {
                return true;
            }
        }
    }
    return false;
}

// The rendered image is in device pixels, the layout in the window's own pixels; at a scale
// factor each window pixel covers `ratio` device pixels across and down. At 1 both are the
// same pixels.
QPoint devicePixelAt(QPoint windowPixel, qreal ratio) {
    // Takes the device pixel under the window pixel's centre, since an edge may fall inside a
    // device pixel shared with the neighbour. At 1.5, window pixel 3 covers 4.5 to 6; its left
    // edge would give 4, which pixel 2 also touches, while its centre, 5.25, gives 5.
    return {int(std::floor((windowPixel.x() + 0.5) * ratio)),
            int(std::floor((windowPixel.y() + 0.5) * ratio))};
}

// Rounds outwards, so device pixels only partly covered by the rectangle are included. Label9
// spans columns 224 to 262; at 1.5 the left edge is 336 and the right one 263 * 1.5 = 394.5,
// rounded up to 395, so the last column is 394. Adding 1 before scaling and taking it off
// afterwards turns the inclusive edge into an exclusive one and back.
QRect devicePixelsOf(const QRect& windowPixels, qreal ratio) {
    return QRect(QPoint(int(std::floor(windowPixels.left() * ratio)),
                        int(std::floor(windowPixels.top() * ratio))),
                 QPoint(int(std::ceil((windowPixels.right() + 1) * ratio)) - 1,
                        int(std::ceil((windowPixels.bottom() + 1) * ratio)) - 1));
}

// QLineEdit keeps this many pixels clear on either side of its text, and takes its text for
// fitting when the rounded advance and a caret's column after it fit in what is left; longer
// text scrolls out of sight.
constexpr int LineEditSideMargin = 2;
// Added to the text's width in textNeed, not taken off the room, so the side margins count on one
// side of the comparison and the caret on the other.
constexpr int CaretWidth = 1;

// Asks the style for the contents rectangle, then takes off the field's own text margins and the
// clear pixels on both sides. Contents 85 wide with no text margins leave 85 - 4 = 81.
int lineEditRoom(const QLineEdit& field) {
    QStyleOptionFrame option;
    option.initFrom(&field);
    option.rect = field.rect();
    // A fresh option has a line width of 0, which describes a field without a frame; the room
    // would then come out too wide.
    option.lineWidth = field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field);
    const QRect contents =
        field.style()->subElementRect(QStyle::SE_LineEditContents, &option, &field);
    return contents.marginsRemoved(field.textMargins()).width() - 2 * LineEditSideMargin;
}

// An editable drop-down shows its text in a line edit without a frame of its own.
int comboBoxRoom(const QComboBox& box) {
    QStyleOptionComboBox option;
    option.initFrom(&box);
    option.rect = box.rect();
    // Set outright because the panel's drop-downs are all editable, which the placement test
    // checks. A style may place the edit field differently for a box that is not.
    option.editable = true;
    option.frame = box.hasFrame();
    const QRect editField = box.style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                        QStyle::SC_ComboBoxEditField, &box);
    return editField.width() - 2 * LineEditSideMargin;
}

// The caller names the style's sub-element because the kinds lose width to different things: a
// check box to its indicator, a push button to its border.
int buttonRoom(const QAbstractButton& button, QStyle::SubElement contents) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.rect = button.rect();
    option.text = button.text();
    return button.style()->subElementRect(contents, &option, &button).width();
}

// True for the controls whose text stands in a line edit, where the caret needs room too.
bool editsText(const QWidget& widget) {
    return qobject_cast<const QLineEdit*>(&widget) || qobject_cast<const QComboBox*>(&widget);
}

// The width a control leaves its text, in the window's own pixels; past it the text is cut
// off (or, in a field, scrolled).
int textRoom(const QWidget& widget) {
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        return label->contentsRect().width();
    }
    if (const auto* field = qobject_cast<const QLineEdit*>(&widget)) {
        return lineEditRoom(*field);
    }
    if (const auto* box = qobject_cast<const QComboBox*>(&widget)) {
        return comboBoxRoom(*box);
    }
    if (const auto* box = qobject_cast<const QCheckBox*>(&widget)) {
        return buttonRoom(*box, QStyle::SE_CheckBoxContents);
    }
    if (const auto* button = qobject_cast<const QPushButton*>(&widget)) {
        return buttonRoom(*button, QStyle::SE_PushButtonContents);
    }
    // A kind of control not handled above has no room, so any text of visible width fails the
    // check instead of slipping through. The lamp has no text and never gets a row.
    return 0;
}

// The width `text` needs in `widget`, in the window's own pixels. Qt scales the layout and
// the font alike, so at any scale factor this is what the glyphs take at that scale, in the
// same units as the room.
qreal textNeed(const QWidget& widget, const QString& text) {
    // Passing the widget makes the metrics those of the device it is drawn on, and the
    // floating-point class keeps fractions of a pixel.
    const qreal advance = QFontMetricsF(widget.font(), &widget).horizontalAdvance(text);
    // Follows the line edit's own rule for what fits. An advance of 45.4 needs 45 + 1 = 46 in a
    // field, but stays 45.4 in a label, which a room of 45 then fails.
    return editsText(widget) ? qRound(advance) + CaretWidth : advance;
}

// Counts the paint events sent to the object it is installed on as an event filter.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        // False passes the event on, so the watched widget still paints itself as usual.
        return false;
    }
};

} // namespace

class LookTest : public QObject {
    Q_OBJECT

private slots:
    // The look is checked at whatever scale factor the environment asks Qt for.
    void theWindowIsDrawnAtTheScaleAskedFor() {
        // Without the variable the expected scale is 1. A value that is not a number converts to
        // 0, which no rendering has, so the test fails.
        const qreal asked = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
        QCOMPARE(rendered_.devicePixelRatio(), asked);
        // The product stays fractional until toSize rounds it: at 1.5 the width 913 gives 1369.5
        // and so 1370 device pixels, the height 634 gives 951.
        QCOMPARE(rendered_.size(), (QSizeF(913, 634) * asked).toSize());
    }

    void everyControlStandsAtItsPlaceWithItsText_data() {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("place");
        for (const ExpectedControl& expected : ExpectedControls) {
            QTest::newRow(expected.name) << QString::fromLatin1(expected.className)
                                         << expectedText(expected) << expected.place;
        }
    }

    void everyControlStandsAtItsPlaceWithItsText() {
        QFETCH(QString, className);
        QFETCH(QString, text);
        QFETCH(QRect, place);
        const QWidget* widget = panel_.find(QTest::currentDataTag());
        // QVERIFY leaves the function when it fails, so the lines below never dereference a null
        // widget.
        QVERIFY(widget != nullptr);
        // Compares the exact class: a subclass with a meta-object of its own would fail here,
        // though the casts further down would accept it.
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
        // geometry() is relative to the parent, so the comparison of places means something only
        // if the parent is the window itself.
        QCOMPARE(widget->parentWidget(), &panel_.window);
        QCOMPARE(widget->geometry(), place);
        QCOMPARE(shownText(*widget), text);
        if (const auto* box = qobject_cast<const QComboBox*>(widget)) {
            QVERIFY(box->isEditable());
            QCOMPARE(box->count(), 0);
        }
        if (const auto* box = qobject_cast<const QCheckBox*>(widget)) {
            QVERIFY(!box->isChecked());
        }
    }

    void theWindowHoldsNothingButTheControlsAndFrames() {
        // Only direct children are counted, since controls hold widgets of their own, such as the
        // line edit inside an editable drop-down. The placement test finds each listed control
        // directly in the window, so an equal count leaves no place for another: a label added
        // without a table entry makes the left side one larger.
        const auto children = panel_.window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        const auto frames = panel_.window.findChildren<DashedFrame*>(Qt::FindDirectChildrenOnly);
        QCOMPARE(children.size(), std::ssize(ExpectedControls) + frames.size());
        QCOMPARE(frames.size(), 5);
    }

    void theWindowIsTitledGreyAndOfFixedSize() {
        const QWidget& window = panel_.window;
        QCOMPARE(window.windowTitle(), QStringLiteral("TIRNO"));
        // Equal minimum and maximum sizes are what keeps the user from resizing the window.
        QCOMPARE(window.minimumSize(), QSize(913, 634));
        QCOMPARE(window.maximumSize(), QSize(913, 634));
        QCOMPARE(window.size(), QSize(913, 634));
        // A spot near the corner that no control or frame covers at any scale from 1 up, as the
        // leftmost of them starts at x 24 and the topmost at y 16.
        QCOMPARE(rendered_.pixelColor(4, 4), PanelGrey);
        QCOMPARE(window.font().pixelSize(), 16);
        // QFontInfo tells the family the system really resolved, not the one asked for, so either
        // of the accepted families may turn up.
        QVERIFY(latinFamilies().contains(QFontInfo(window.font()).family()));
    }

    // Many members share a type, so two of them swapped would still compile; comparing each
    // pointer's object name catches that.
    void theControlsStructPointsAtTheNamedControls() {
        const PanelControls& c = panel_.controls;
        std::vector<std::pair<const QWidget*, QString>> expected = {
            {c.Command2, "Command2"},   {c.Command3, "Command3"}, {c.Command1, "Command1"},
            {c.Combo1, "Combo1"},       {c.Combo2, "Combo2"},     {c.Combo3, "Combo3"},
            {c.Combo4, "Combo4"},       {c.Combo5, "Combo5"},     {c.Text30, "Text30"},
            {c.Text17, "Text17"},       {c.Shape4, "Shape4"},     {c.Text1, "Text1"},
            {c.Text18, "Text18"},       {c.Text2, "Text2"},       {c.Text3, "Text3"},
            {c.Text4, "Text4"},         {c.Command8, "Command8"}, {c.Command4, "Command4"},
            {c.Text7, "Text7"},         {c.Text8, "Text8"},       {c.Text5, "Text5"},
            {c.Text6, "Text6"},         {c.Command7, "Command7"}, {c.Text9, "Text9"},
            {c.Text10, "Text10"},       {c.Command9, "Command9"}, {c.Command10, "Command10"},
            {c.Command11, "Command11"}, {c.Text35, "Text35"},     {c.Text36, "Text36"},
            {c.Text25, "Text25"},
        };
        // The arrays count from 0 and the object names from 1, 9 and 11: flagBoxes[0] is Check1
        // and [7] Check8, rangeBoxes[4] is Check13, correctionFields[5] is Text16.
        for (int bit = 0; bit < 8; ++bit) {
            expected.emplace_back(c.flagBoxes[bit], QStringLiteral("Check%1").arg(bit + 1));
        }
        for (int range = 0; range < 5; ++range) {
            expected.emplace_back(c.rangeBoxes[range], QStringLiteral("Check%1").arg(range + 9));
        }
        for (int field = 0; field < 6; ++field) {
            expected.emplace_back(c.correctionFields[field],
                                  QStringLiteral("Text%1").arg(field + 11));
        }
        for (const auto& [widget, name] : expected) {
            // This test has no rows, so the message has to say which member is null.
            QVERIFY2(widget != nullptr, qPrintable(name));
            QCOMPARE(widget->objectName(), name);
        }
    }

    // A sample of the controls, chosen so that the differing sizes, styles and families each
    // appear. Text1 and Text8 expect the songti families, while the neighbouring Text18 expects a
    // Latin one.
    void fontsFollowTheLook_data() {
        QTest::addColumn<QStringList>("families");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        const QStringList latin = latinFamilies();
        const QStringList songti = songtiFamilies();
        QTest::newRow("Label34") << latin << 56 << true << true;
        QTest::newRow("Label9") << latin << 19 << true << true;
        QTest::newRow("Label6") << latin << 19 << true << true;
        QTest::newRow("Label26") << latin << 20 << true << true;
        QTest::newRow("Label21") << latin << 16 << true << true;
        QTest::newRow("Label27") << latin << 12 << false << false;
        QTest::newRow("Label1") << latin << 32 << true << true;
        QTest::newRow("Label35") << latin << 32 << true << true;
        QTest::newRow("Label20") << latin << 24 << true << true;
        QTest::newRow("Label15") << latin << 21 << true << true;
        QTest::newRow("Label23") << latin << 16 << false << false;
        QTest::newRow("Label33") << latin << 16 << false << false;
        QTest::newRow("Command2") << latin << 16 << false << false;
        QTest::newRow("Check1") << latin << 16 << false << false;
        QTest::newRow("Text1") << songti << 16 << false << false;
        QTest::newRow("Text8") << songti << 16 << false << false;
        QTest::newRow("Text18") << latin << 16 << false << false;
        QTest::newRow("Text9") << latin << 12 << false << false;
        QTest::newRow("Text25") << latin << 16 << false << false;
    }

    void fontsFollowTheLook() {
        QFETCH(QStringList, families);
        QFETCH(int, pixelSize);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        const QWidget* widget = panel_.find(QTest::currentDataTag());
        QVERIFY(widget != nullptr);
        // Checks the font after the system's matching, so a family that is not installed or a size
        // that cannot be had shows up here.
        const QFontInfo resolved(widget->font());
        QVERIFY2(families.contains(resolved.family()), qPrintable(resolved.family()));
        QCOMPARE(resolved.pixelSize(), pixelSize);
        QCOMPARE(resolved.bold(), bold);
        QCOMPARE(resolved.italic(), italic);
    }

    // Each row samples the rendered window: `face` at `probe` (in the control's own
    // coordinates) shows the background, and somewhere in the control lies `ink`, its text.
    void coloursShowWhenRendered_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("probe");
        QTest::addColumn<QColor>("face");
        QTest::addColumn<QColor>("ink");
        // Takes the tag and the object name apart, unlike the table's rows: the tags here describe
        // what is sampled, and two rows sample the same lamp.
        const auto row = [](const char* tag, const char* name, QPoint probe, QColor face,
                            QColor ink) {
            QTest::newRow(tag) << QString::fromLatin1(name) << probe << face << ink;
        };
        // Probes must land on bare background, so they sit close to a corner or to the right of a
        // short text. Label9 is 39 by 23, so (37, 21) lies one pixel in from its bottom right
        // corner.
        row("title", "Label34", {1, 55}, PanelGrey, Blue);
        row("link caption", "Label9", {37, 21}, PanelGrey, LightGreen);
        row("tuning caption", "Label4", {95, 23}, PanelGrey, LightGreen);
        row("correction value caption", "Label26", {95, 23}, PanelGrey, LightGreen);
        row("delay caption", "Label27", {39, 15}, PanelGrey, LightGreen);
        row("status caption", "Label22", {39, 15}, PanelGrey, LightGreen);
        row("tuning title", "Label1", {142, 37}, PanelGrey, Pink);
        row("settings title", "Label35", {151, 39}, PanelGrey, LightYellow);
        row("legend title", "Label20", {87, 23}, PanelGrey, LightYellow);
        row("legend entry", "Label19", {87, 23}, PanelGrey, LightYellow);
        row("column ONE", "Label23", {39, 15}, PanelGrey, Blue);
        row("column THREE", "Label25", {55, 15}, PanelGrey, DarkBlue);
        // An invalid QColor as ink means that the text colour is not checked for that row.
        row("display value", "Text1", {90, 12}, White, QColor());
        row("settings DS_H", "Text7", {82, 12}, White, QColor());
        row("settings ADD", "Text6", {82, 12}, White, QColor());
        row("first flag", "Check1", {119, 1}, FlagYellow, Red);
        row("last flag", "Check8", {119, 1}, FlagYellow, Red);
        row("first range", "Check9", {63, 1}, Teal, QColor());
        row("last range", "Check13", {63, 1}, Teal, QColor());
        row("ONE upper", "Text11", {82, 13}, LightCyan, QColor());
        row("THREE lower", "Text16", {90, 13}, LightCyan, QColor());
        row("Out counter", "Text35", {82, 12}, LightYellow, CounterCyan);
        row("In counter", "Text36", {82, 12}, LightYellow, CounterCyan);
        // Finds ink only because renderWithATime puts a time into the field before the window is
        // grabbed.
        row("date and time", "Text25", {146, 12}, LightYellow, Pink);
        const QColor systemWindow = QApplication::palette().color(QPalette::Window);
        // The lamp is 17 by 17, so (8, 8) is its centre. The next row expects the window's grey at
        // its corner, which means the fill must not reach that far.
        row("lamp inside", "Shape4", {8, 8}, systemWindow, QColor());
        row("lamp corner", "Shape4", {0, 0}, PanelGrey, QColor());
    }

    void coloursShowWhenRendered() {
        QFETCH(QString, name);
        QFETCH(QPoint, probe);
        QFETCH(QColor, face);
        QFETCH(QColor, ink);
        const QWidget* widget = panel_.window.findChild<QWidget*>(name);
        QVERIFY(widget != nullptr);
        const qreal ratio = rendered_.devicePixelRatio();
        // The probe is relative to the control, so its place in the window is added before
        // scaling. For Label9 that is (224 + 37, 104 + 21) = (261, 125), which at scale 2 becomes
        // device pixel (523, 251).
        QCOMPARE(rendered_.pixelColor(devicePixelAt(widget->geometry().topLeft() + probe, ratio)),
                 face);
        if (ink.isValid()) {
            QVERIFY(rectHoldsColour(rendered_, devicePixelsOf(widget->geometry(), ratio), ink));
        }
    }

    // Every caption and every field's text at its widest has room in its control at the
    // scale the test runs at: Qt scales the layout and the fonts alike, yet glyph widths are
    // rounded and hinted per size, so a tight caption may grow past its control.
    void noTextIsClipped_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        // For the Time field: the locale whose date and time it shows.
        QTest::addColumn<QString>("timeLocale");
        for (const ExpectedControl& expected : ExpectedControls) {
            if (expected.text[0] != '\0') {
                QTest::newRow(expected.name)
                    << QString::fromLatin1(expected.name) << expectedText(expected) << QString();
            }
        }
        // What the fields and drop-downs come to show: the widest entry of each drop-down's
        // list, a register's largest value, a reading in tenths, the counters after a long
        // session, the latest date and time of a year.
        const auto row = [](const char* name, const QString& text) {
            QTest::newRow(qPrintable(QStringLiteral("%1 showing %2").arg(name, text)))
                << QString::fromLatin1(name) << text << QString();
        };
        row("Combo1", QStringLiteral("COM6"));
        row("Combo2", QStringLiteral("115200"));
        row("Combo3", QStringLiteral("O"));
        row("Combo4", QStringLiteral("8"));
        row("Combo5", QStringLiteral("2"));
        row("Text1", QStringLiteral("-3276.8"));
        row("Text18", QStringLiteral("-3276.8"));
        for (const char* name : {"Text2", "Text3", "Text4", "Text5", "Text6", "Text7", "Text8",
                                 "Text9", "Text10", "Text11", "Text16"}) {
            row(name, QStringLiteral("65535"));
        }
        row("Text35", QStringLiteral("9999999"));
        row("Text36", QStringLiteral("9999999"));
        for (const char* locale : {"zh_CN", "en_US", "de_DE", "C"}) {
            QTest::newRow(qPrintable(QStringLiteral("Text25 in the %1 locale").arg(locale)))
                << QStringLiteral("Text25") << QString() << QString::fromLatin1(locale);
        }
    }

    void noTextIsClipped() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, timeLocale);
        const QWidget* widget = panel_.window.findChild<QWidget*>(name);
        QVERIFY(widget != nullptr);
        if (!timeLocale.isEmpty()) {
            const QLocale locale(timeLocale);
            // Written in figures, the month, day, hour, minute and second of this moment all take
            // two digits.
            const QDateTime lastMinute(QDate(2026, 12, 31), QTime(23, 59, 59));
            // Replaces the fetched empty text. The format is asked for with the real field and the
            // same locale that then writes the date, so the text measured is the one that format
            // yields there.
            text = locale.toString(lastMinute, timeFormatThatFits(*panel_.controls.Text25, locale));
        }
        const qreal needed = textNeed(*widget, text);
        const int room = textRoom(*widget);
        // The need may be fractional and the room is whole, so a label's text that is over by part
        // of a pixel already fails.
        QVERIFY2(needed <= room,
                 qPrintable(QStringLiteral("\"%1\" needs %2 px, has %3 px at scale %4")
                                .arg(text)
                                .arg(needed)
                                .arg(room)
                                .arg(widget->devicePixelRatioF())));
    }

    // The flag boxes stand 16 pixels apart and are 18 high, so each box below paints its
    // background over the bottom rows of the one above. No caption may have ink there (a
    // descender would be cut off): the caption's colour must not show in the covered rows of
    // the box drawn alone.
    void noCaptionIsCoveredByTheControlBelow() {
        const QObjectList stacking = panel_.window.children();
        int overlaps = 0;
        for (const ExpectedControl& expected : ExpectedControls) {
            QWidget* below = panel_.find(expected.name);
            if (shownText(*below).isEmpty()) {
                continue;
            }
            const QColor ink = below->palette().color(below->foregroundRole());
            for (const ExpectedControl& other : ExpectedControls) {
                const QWidget* above = panel_.find(other.name);
                const QRect covered = below->geometry() & above->geometry();
                if (above == below || covered.isEmpty() || !above->autoFillBackground() ||
                    !qobject_cast<const QCheckBox*>(above) ||
                    stacking.indexOf(above) < stacking.indexOf(below)) {
                    continue;
                }
                ++overlaps;
                const QImage alone = below->grab().toImage();
                const QRect inBelow = covered.translated(-below->pos());
                QVERIFY2(
                    !rectHoldsColour(alone, devicePixelsOf(inBelow, alone.devicePixelRatio()), ink),
                    qPrintable(
                        QStringLiteral("\"%1\" of %2 is cut by %3")
                            .arg(shownText(*below), below->objectName(), above->objectName())));
            }
        }
        QCOMPARE(overlaps, 7);
    }

    void theLampStartsInTheSystemWindowColour() {
        const QColor systemWindow = QApplication::palette().color(QPalette::Window);
        QCOMPARE(panel_.controls.Shape4->fill(), systemWindow);
        // If the two colours were equal, the samples of the lamp's inside and corner could not
        // tell the fill from the window behind it.
        QVERIFY(systemWindow != PanelGrey);
    }

    void groupFramesAreDashedInTheirColours_data() {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QColor>("rightSideColour");
        // The corners are both inside the frame, unlike the table's left, top, width and height:
        // 120 to 784 is 665 pixels wide and 88 to 184 is 97 high.
        const auto fromCorners = [](int left, int top, int right, int bottom) {
            return QRect(QPoint(left, top), QPoint(right, bottom));
        };
        QTest::newRow("link") << fromCorners(120, 88, 784, 184) << Magenta << Magenta;
        QTest::newRow("tuning") << fromCorners(48, 216, 408, 448) << Teal << Teal;
        QTest::newRow("settings") << fromCorners(432, 216, 680, 448) << Green << Green;
        QTest::newRow("status") << fromCorners(696, 216, 872, 528) << Blue << Blue;
        QTest::newRow("counters") << fromCorners(544, 560, 888, 616) << LightCyan << LightGreen;
    }

    void groupFramesAreDashedInTheirColours() {
        QFETCH(QRect, frame);
        QFETCH(QColor, colour);
        QFETCH(QColor, rightSideColour);
        const auto frames = panel_.window.findChildren<DashedFrame*>();
        // Frames are recognised by their exact geometry. The pixel checks below would not tell
        // which widget drew the lines.
        QVERIFY(std::any_of(frames.begin(), frames.end(),
                            [&](const DashedFrame* f) { return f->geometry() == frame; }));

        // A side to walk along. The start and the length are in window pixels and get scaled
        // below, while the step is one device pixel.
        struct Side {
            const char* name;
            QPoint from;
            QPoint step;
            int length;
            QColor colour;
        };
        const Side sides[] = {
            {"top", frame.topLeft(), {1, 0}, frame.width(), colour},
            {"bottom", frame.bottomLeft(), {1, 0}, frame.width(), colour},
            {"left", frame.topLeft(), {0, 1}, frame.height(), colour},
            {"right", frame.topRight(), {0, 1}, frame.height(), rightSideColour},
        };
        // Scaled, a line stays one device pixel thin on the first device row (or column) of
        // its window pixel, and its gaps shrink to a device pixel or two while its dashes
        // grow: one dash still begins about every six window pixels.
        const qreal ratio = rendered_.devicePixelRatio();
        for (const Side& side : sides) {
            // Rounds down from the window pixel's edge, where devicePixelAt would take its centre:
            // at scale 2 the line at y 88 lies on device row 176, and the centre would give 177
            // and miss it.
            const QPoint start(int(std::floor(side.from.x() * ratio)),
                               int(std::floor(side.from.y() * ratio)));
            const int length = int(std::lround(side.length * ratio));
            int inColour = 0;
            int dashes = 0;
            bool inDash = false;
            for (int i = 0; i < length; ++i) {
                const bool drawn = rendered_.pixelColor(start + i * side.step) == side.colour;
                // A dash begins where a drawn pixel follows one that is not drawn, so this has to
                // come before inDash is updated. Three drawn, two blank and three drawn pixels
                // give 2 dashes and 6 pixels in colour.
                dashes += drawn && !inDash;
                inDash = drawn;
                inColour += drawn;
            }
            // Dashes with gaps: clearly drawn, yet not a solid line.
            const double share = double(inColour) / length;
            const QString seen = QStringLiteral("%1 side: %2 drawn in %3 dashes")
                                     .arg(side.name)
                                     .arg(share)
                                     .arg(dashes);
            // The count is held against the length in window pixels, so the bound is the same at
            // any scale. A side of 665 needs at least 83 dashes, and one every six pixels gives
            // about 110. A solid line would have just one.
            QVERIFY2(share > 0.4 && dashes >= side.length / 8, qPrintable(seen));
            // Only unscaled are the gaps wide enough for an upper limit on the share, as they
            // shrink against the dashes at larger scales.
            if (ratio == 1) {
                QVERIFY2(share < 0.8, qPrintable(seen));
            }
        }
    }

    void groupFramesLieBeneathTheControlsAndLetClicksThrough() {
        // Qt draws sibling widgets in the order of this list, later ones on top, so a higher index
        // means nearer to the viewer.
        const QObjectList stacking = panel_.window.children();
        qsizetype topmostFrame = -1;
        for (const DashedFrame* frame : panel_.window.findChildren<DashedFrame*>()) {
            QVERIFY(frame->testAttribute(Qt::WA_TransparentForMouseEvents));
            topmostFrame = std::max(topmostFrame, stacking.indexOf(frame));
        }
        for (const ExpectedControl& expected : ExpectedControls) {
            // A control that is not found has the index -1, which is never above the topmost
            // frame, so it fails here as well.
            QVERIFY2(stacking.indexOf(panel_.find(expected.name)) > topmostFrame, expected.name);
        }
        // A point on the link frame's top line where no control stands.
        QCOMPARE(panel_.window.childAt(130, 88), nullptr);
    }

    // The captions written in Chinese, in the language tested: in English, the glyphs of the
    // English texts that replace them.
    void chineseCaptionsHaveGlyphs_data() {
        QTest::addColumn<QString>("caption");
        for (const ExpectedControl& expected : ExpectedControls) {
            if (!isAscii(QString::fromUtf8(expected.text))) {
                QTest::newRow(expected.name) << expectedText(expected);
            }
        }
    }

    // Lays the caption out as the control would and checks that every character came out as
    // a real glyph of a font that has it, not as the empty box of a missing one.
    void chineseCaptionsHaveGlyphs() {
        QFETCH(QString, caption);
        const QWidget* widget = panel_.find(QTest::currentDataTag());
        QVERIFY(widget != nullptr);
        QTextLayout layout(caption, widget->font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        // Without any runs the loop over the glyphs would pass without having checked anything.
        QVERIFY(!runs.isEmpty());
        for (const QGlyphRun& run : runs) {
            const QList<quint32> glyphs = run.glyphIndexes();
            // Glyph index 0 is by convention a font's glyph for a missing character.
            QVERIFY2(!glyphs.contains(0u), qPrintable(run.rawFont().familyName()));
        }
        for (const QChar character : caption) {
            // One run with the character is enough: a caption that mixes Latin and Chinese may be
            // split into runs of different fonts, none of which needs to hold all of it.
            QVERIFY2(std::any_of(runs.begin(), runs.end(),
                                 [&](const QGlyphRun& run) {
                                     return run.rawFont().supportsCharacter(character);
                                 }),
                     qPrintable(QString(character)));
        }
    }

    void songtiFieldsUseAFontWithChineseGlyphs() {
        for (const QLineEdit* field : {panel_.controls.Text1, panel_.controls.Text8}) {
            // A QRawFont is a single physical font without fallback, so the Chinese glyph has to
            // come from the resolved family itself and not from a substitute.
            const QRawFont resolved = QRawFont::fromFont(field->font());
            QVERIFY2(songtiFamilies().contains(resolved.familyName()),
                     qPrintable(resolved.familyName()));
            QVERIFY(resolved.supportsCharacter(QChar(u'显')));
        }
    }

    void theLampRepaintsOnlyWhenItsFillChanges() {
        // A separate panel, because this test shows the window and recolours the lamp, while the
        // shared one has to stay as it was rendered.
        BuiltPanel shown;
        shown.window.show();
        // The first paints of a newly shown window have to be over before counting starts, hence
        // the wait for exposure and the round of pending events before the filter is installed.
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        QCoreApplication::processEvents();
        ActivityLamp& lamp = *shown.controls.Shape4;
        // Declared after the panel and so destroyed before it; Qt drops a destroyed filter from
        // the objects it was installed on.
        PaintCounter counter;
        lamp.installEventFilter(&counter);

        // The window draws at most once per screen frame: a repaint asked for is drawn
        // within the next one, so two frames without a paint mean none was asked for.
        const int twoFrames = 2 * int(FramePacer::ScreenFrame.count() / 1'000'000) + 1;
        // Sets the colour the lamp already has, which must not lead to a repaint.
        lamp.setFill(lamp.fill());
        QTest::qWait(twoFrames);
        QCOMPARE(counter.paints, 0);

        lamp.setFill(Red);
        // The new fill is readable at once, but the paint comes later through the event loop, so
        // the next line keeps processing events until it arrives or the time runs out.
        QCOMPARE(lamp.fill(), Red);
        QTRY_VERIFY(counter.paints > 0);
    }

private:
    static QStringList latinFamilies() { return {"Arial", "Liberation Sans"}; }
    // The first two are the Chinese and the English name of the same font, as a system may report
    // either.
    static QStringList songtiFamilies() { return {"宋体", "SimSun", "WenQuanYi Micro Hei"}; }

    // The date-and-time field starts empty; a time in it shows its text colour.
    static QImage renderWithATime(BuiltPanel& panel) {
        panel.controls.Text25->setText(QStringLiteral("08:30:00"));
        QImage image = panel.window.grab().toImage();
        panel.controls.Text25->clear();
        return image;
    }

    // Has to stay before rendered_, whose initialiser draws this panel.
    BuiltPanel panel_;
    QImage rendered_ = renderWithATime(panel_);
};

} // namespace tirno

// "--english" builds the panel with the English translation installed, as tirno
// --language en does, before the test object builds its panel.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    tirno::PanelLanguage language;
    if (arguments.removeAll(QStringLiteral("--english")) > 0) {
        tirno::testedLanguage = tirno::Language::English;
        if (!language.use(tirno::Language::English)) {
            qCritical("the English translation is missing");
            return 1;
        }
    }
    tirno::LookTest test;
    return QTest::qExec(&test, arguments);
}
#include "look_test.moc"
