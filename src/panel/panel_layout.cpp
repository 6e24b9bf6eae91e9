#include "activity_lamp.h"
#include "control_table.h"
#include "dashed_frame.h"
#include "paint/check_box_style.h"
#include "paint/deferred_field_layout.h"
#include "paint/field_panel_style.h"
#include "paint/frame_pacer.h"
#include "panel_controls.h"
#include "panel_style.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QLabel>
#include <algorithm>

namespace tirno {
namespace {

constexpr QSize WindowSize{913, 634};

template <typename... Handlers> struct Overloaded : Handlers... { using Handlers::operator()...; };

QComboBox* editableDropDown(QWidget& window) {
    auto* box = new QComboBox(&window);
    box->setEditable(true);
    // Typed text stays text: Enter must not grow the lists with new entries.
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

// What each flag box of mode bits 0..7 stands for, in full: the boxes have room for a few
// words only, and an English caption is a shortening.
constexpr std::array<const char*, ModeFlagCount> FlagMeanings{
    QT_TRANSLATE_NOOP("tirno::FlagMeanings", "AD超越标志"),
    QT_TRANSLATE_NOOP("tirno::FlagMeanings", "AD错误标志"),
    QT_TRANSLATE_NOOP("tirno::FlagMeanings", "校准结束标志"),
    QT_TRANSLATE_NOOP("tirno::FlagMeanings", "快速滤波限幅"),
    QT_TRANSLATE_NOOP("tirno::FlagMeanings", "SIN3限幅标志"),
    QT_TRANSLATE_NOOP("tirno::FlagMeanings", "AD转换结束"),
    QT_TRANSLATE_NOOP("tirno::FlagMeanings", "AD校准标志"),
    QT_TRANSLATE_NOOP("tirno::FlagMeanings", "AD转换标志"),
};

// The tooltip names the bit of mode a flag box shows, and its value in the number.
void describeFlagBoxes(const PanelControls& controls) {
    for (std::size_t bit = 0; bit < ModeFlagCount; ++bit) {
        controls.flagBoxes[bit]->setToolTip(
            QCoreApplication::translate("tirno::FlagMeanings", "%1: bit %2 of mode (%3)")
                .arg(QCoreApplication::translate("tirno::FlagMeanings", FlagMeanings[bit]))
                .arg(bit)
                .arg(1U << bit));
    }
}

// Creates the control's widget and keeps it in the member of `controls` its row names.
QWidget* createControl(const ControlSpec& spec, QWidget& window, PanelControls& controls) {
    // A text with no translation, such as a field's "0", stays as it is.
    const QString text = QCoreApplication::translate(CaptionContext, spec.text);
    return std::visit(Overloaded{
                          [&](std::monostate) -> QWidget* {
                              auto* label = new QLabel(text, &window);
                              label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                              return label;
                          },
                          [&](QLineEdit* PanelControls::*member) -> QWidget* {
                              return controls.*member = new QLineEdit(text, &window);
                          },
                          [&](QComboBox* PanelControls::*member) -> QWidget* {
                              return controls.*member = editableDropDown(window);
                          },
                          [&](QPushButton* PanelControls::*member) -> QWidget* {
                              return controls.*member = new QPushButton(text, &window);
                          },
                          [&](ActivityLamp* PanelControls::*member) -> QWidget* {
                              return controls.*member = new ActivityLamp(&window);
                          },
                          [&]<std::size_t Count>(InArray<QCheckBox, Count> slot) -> QWidget* {
                              return (controls.*slot.array)[slot.index] =
                                         new QCheckBox(text, &window);
                          },
                          [&](InArray<QLineEdit, CorrectionValueCount> slot) -> QWidget* {
                              return (controls.*slot.array)[slot.index] =
                                         new QLineEdit(text, &window);
                          },
                      },
                      spec.binding);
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

// Unticking a check box of no group makes Qt search every child of the window for a checked
// sibling it might have to keep, and the flag boxes untick on most replies. A group that
// does not make its boxes exclusive answers that at once and changes nothing they show.
void untickFlagBoxesWithoutSearching(QWidget& window, const PanelControls& controls) {
    auto* group = new QButtonGroup(&window);
    group->setExclusive(false);
    for (QCheckBox* box : controls.flagBoxes) {
        group->addButton(box);
    }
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

} // namespace

PanelControls buildPanelControls(QWidget& window) {
    window.setWindowTitle(QStringLiteral("TIRNO"));
    window.setFixedSize(WindowSize);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, colours::PanelGrey);
    window.setPalette(palette);
    window.setFont(panelFont(FontLook{Typeface::Arial, 12}));

    PanelControls controls;
    for (const ControlSpec& spec : controlTable()) {
        QWidget* widget = createControl(spec, window, controls);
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
    untickFlagBoxesWithoutSearching(window, controls);
    describeFlagBoxes(controls);

    return controls;
}

int panelRowsKeptInView() {
    int bottom = 0;
    for (const GroupFrameSpec& spec : groupFrameTable()) {
        const QString name = QString::fromLatin1(spec.name);
        if (name == QLatin1String("linkFrame") || name == QLatin1String("tuningFrame") ||
            name == QLatin1String("settingsFrame") || name == QLatin1String("statusFrame")) {
            bottom = std::max(bottom, spec.frame.bottom());
        }
    }
    return bottom + 1;
}

} // namespace tirno
