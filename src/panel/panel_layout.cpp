#include "activity_lamp.h"
#include "control_table.h"
#include "dashed_frame.h"
#include "paint/check_box_style.h"
#include "paint/deferred_field_layout.h"
#include "paint/field_panel_style.h"
#include "paint/frame_pacer.h"
#include "panel_controls.h"
#include "panel_style.h"

#include <QLabel>

namespace tirno {
namespace {

constexpr QSize WindowSize{913, 634};

QWidget* createControl(const ControlSpec& spec, QWidget& window) {
    const QString text = QString::fromUtf8(spec.text);
    switch (spec.kind) {
    case ControlKind::Label: {
        auto* label = new QLabel(text, &window);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    case ControlKind::TextField:
        return new QLineEdit(text, &window);
    case ControlKind::DropDown: {
        auto* box = new QComboBox(&window);
        box->setEditable(true);
        // Typed text stays text: Enter must not grow the lists with new entries.
        box->setInsertPolicy(QComboBox::NoInsert);
        return box;
    }
    case ControlKind::Button:
        return new QPushButton(text, &window);
    case ControlKind::CheckBox:
        return new QCheckBox(text, &window);
    case ControlKind::Lamp:
        return new ActivityLamp(&window);
    }
    return nullptr;
}

void addGroupFrame(const GroupFrameSpec& spec, QWidget& window) {
    auto* frame = new DashedFrame(spec.colour, spec.rightSideColour, &window);
    frame->setObjectName(QString::fromLatin1(spec.name));
    frame->setGeometry(spec.frame);
    frame->lower();
}

// The readings and counters redraw on every poll. A field that fills its own rectangle hides
// what lies beneath it from Qt (the panel, a group frame, the edge of a neighbouring caption),
// which then needs no repaint, and its frame can be copied from the field style's pixmap. A
// field without a colour of its own fills with the panel's grey, which is what shows around
// its frame anyway. The style is a child of the window created after every field, so it
// outlives them. A field written on every poll lays out its text only when the window is
// drawn.
void drawFieldsCheaply(QWidget& window) {
    auto* style = new FieldPanelStyle;
    style->setParent(&window);
    const QList<QLineEdit*> fields = window.findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly);
    for (QLineEdit* field : fields) {
        if (!field->autoFillBackground()) {
            field->setBackgroundRole(QPalette::Window);
            field->setAutoFillBackground(true);
        }
        field->setStyle(style);
    }
    new DeferredFieldLayout(window, fields);
}

// The flag boxes follow the mode word on every poll; each box only ever shows a few
// pictures, which the check-box style draws once and then copies. Like the field style, it
// is a child of the window created after every box, so it outlives them.
void drawCheckBoxesCheaply(QWidget& window) {
    auto* style = new CheckBoxStyle;
    style->setParent(&window);
    for (QCheckBox* box : window.findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly)) {
        box->setStyle(style);
    }
}

// A poll changes the window twice, faster than a screen shows it at short Delays: the window
// is drawn at most once per screen frame, and at once after a frame without drawing.
void drawAtMostOncePerFrame(QWidget& window) {
    new FramePacer(window);
}

template <typename Control> Control* control(const QWidget& window, const QString& name) {
    return window.findChild<Control*>(name, Qt::FindDirectChildrenOnly);
}

template <typename Control, std::size_t Count>
void collectNumbered(const QWidget& window, int firstNumber, const char* prefix,
                     std::array<Control*, Count>& controls) {
    for (std::size_t index = 0; index < Count; ++index) {
        const int number = firstNumber + static_cast<int>(index);
        controls[index] =
            control<Control>(window, QString::fromLatin1(prefix) + QString::number(number));
    }
}

} // namespace

PanelControls buildPanelControls(QWidget& window) {
    window.setWindowTitle(QStringLiteral("TIRNO"));
    window.setFixedSize(WindowSize);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, colours::PanelGrey);
    window.setPalette(palette);
    window.setFont(panelFont(FontLook{Typeface::Arial, 12}));

    for (const ControlSpec& spec : controlTable()) {
        QWidget* widget = createControl(spec, window);
        widget->setObjectName(QString::fromLatin1(spec.name));
        widget->setGeometry(spec.place);
        applyLook(*widget, spec.look);
    }
    for (const GroupFrameSpec& spec : groupFrameTable()) {
        addGroupFrame(spec, window);
    }
    drawFieldsCheaply(window);
    drawCheckBoxesCheaply(window);
    drawAtMostOncePerFrame(window);

    PanelControls controls;
    controls.Command2 = control<QPushButton>(window, "Command2");
    controls.Command3 = control<QPushButton>(window, "Command3");
    controls.Command1 = control<QPushButton>(window, "Command1");
    controls.Combo1 = control<QComboBox>(window, "Combo1");
    controls.Combo2 = control<QComboBox>(window, "Combo2");
    controls.Combo3 = control<QComboBox>(window, "Combo3");
    controls.Combo4 = control<QComboBox>(window, "Combo4");
    controls.Combo5 = control<QComboBox>(window, "Combo5");
    controls.Text30 = control<QLineEdit>(window, "Text30");
    controls.Text17 = control<QLineEdit>(window, "Text17");
    controls.Shape4 = control<ActivityLamp>(window, "Shape4");

    controls.Text1 = control<QLineEdit>(window, "Text1");
    controls.Text18 = control<QLineEdit>(window, "Text18");
    controls.Text2 = control<QLineEdit>(window, "Text2");
    controls.Text3 = control<QLineEdit>(window, "Text3");
    controls.Text4 = control<QLineEdit>(window, "Text4");
    controls.Command8 = control<QPushButton>(window, "Command8");
    controls.Command4 = control<QPushButton>(window, "Command4");

    controls.Text7 = control<QLineEdit>(window, "Text7");
    controls.Text8 = control<QLineEdit>(window, "Text8");
    controls.Text5 = control<QLineEdit>(window, "Text5");
    controls.Text6 = control<QLineEdit>(window, "Text6");
    controls.Command7 = control<QPushButton>(window, "Command7");

    controls.Text9 = control<QLineEdit>(window, "Text9");
    controls.Text10 = control<QLineEdit>(window, "Text10");
    collectNumbered(window, 1, "Check", controls.flagBoxes);

    collectNumbered(window, 9, "Check", controls.rangeBoxes);
    collectNumbered(window, 11, "Text", controls.correctionFields);
    controls.Command9 = control<QPushButton>(window, "Command9");
    controls.Command10 = control<QPushButton>(window, "Command10");
    controls.Command11 = control<QPushButton>(window, "Command11");

    controls.Text35 = control<QLineEdit>(window, "Text35");
    controls.Text36 = control<QLineEdit>(window, "Text36");
    controls.Text25 = control<QLineEdit>(window, "Text25");
    return controls;
}

} // namespace tirno
