// The panel repaints a few fields and the lamp on every poll; these tests hold the ways it
// keeps that cheap to the rule that the window must look exactly as it would without them.

#include "panel/activity_lamp.h"
#include "panel/control_table.h"
#include "panel/dashed_frame.h"
#include "panel/panel_controls.h"
#include "panel/panel_style.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

namespace tirno {
namespace {

struct BuiltPanel {
    QWidget window;
    PanelControls controls = buildPanelControls(window);
};

QImage rendered(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Only the frame's own painting, nothing beneath or inside it, over `part` of the frame and
// in its place there.
QImage renderedFrame(QWidget& frame, const QRect& part) {
    QImage image(frame.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    frame.render(&image, part.topLeft(), part, QWidget::RenderFlags());
    return image;
}

} // namespace

class PaintEconomyTest : public QObject {
    Q_OBJECT
private slots:
    // Qt then paints nothing beneath a field that repaints: not the panel, not a group frame,
    // not the caption whose edge a field overlaps.
    void everyFieldFillsItsOwnRectangle() {
        BuiltPanel panel;
        for (QLineEdit* field : panel.window.findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) {
            QVERIFY2(field->autoFillBackground(), qPrintable(field->objectName()));
            const QColor fill = field->palette().color(field->backgroundRole());
            QVERIFY2(fill.alpha() == 255, qPrintable(field->objectName()));
        }
        const QLineEdit& plain = *panel.controls.Text2;
        QCOMPARE(plain.palette().color(plain.backgroundRole()), colours::PanelGrey);
    }

    // The field style copies each frame from a pixmap drawn once; the copy must be the very
    // pixels the application's style draws in place, for plain and coloured fields alike.
    void aFieldDrawnFromThePixmapEqualsOneDrawnInPlace() {
        BuiltPanel panel;
        for (QLineEdit* field : {panel.controls.Text1, panel.controls.Text2, panel.controls.Text9,
                                 panel.controls.Text7, panel.controls.correctionFields[0],
                                 panel.controls.Text35, panel.controls.Text25}) {
            field->setText(QStringLiteral("4294967295"));
            const QImage first = rendered(*field);
            const QImage copied = rendered(*field);
            QStyle* fieldStyle = field->style();
            field->setStyle(QApplication::style());
            const QImage inPlace = rendered(*field);
            field->setStyle(fieldStyle);
            QVERIFY2(first == inPlace, qPrintable(field->objectName()));
            QVERIFY2(copied == inPlace, qPrintable(field->objectName()));
        }
    }

    // The check-box style copies each box from a pixmap drawn once per caption and state; the
    // copy must be the very pixels the application's style draws in place, ticked or not.
    void aCheckBoxDrawnFromThePixmapEqualsOneDrawnInPlace() {
        BuiltPanel panel;
        const QList<QCheckBox*> boxes =
            panel.window.findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly);
        QCOMPARE(boxes.size(), 13);
        for (QCheckBox* box : boxes) {
            for (const bool ticked : {true, false}) {
                box->setChecked(ticked);
                const QImage first = rendered(*box);
                const QImage copied = rendered(*box);
                QStyle* boxStyle = box->style();
                box->setStyle(QApplication::style());
                const QImage inPlace = rendered(*box);
                box->setStyle(boxStyle);
                QVERIFY2(first == inPlace, qPrintable(box->objectName()));
                QVERIFY2(copied == inPlace, qPrintable(box->objectName()));
            }
        }
    }

    // The lamp paints the panel's grey beneath its circle itself, every pixel of its square.
    void theLampIsItsCircleOnThePanelGrey() {
        BuiltPanel panel;
        ActivityLamp& lamp = *panel.controls.Shape4;
        QVERIFY(lamp.testAttribute(Qt::WA_OpaquePaintEvent));
        for (const QColor& fill : {QColor(255, 0, 0), QColor(0, 255, 0), lamp.fill()}) {
            lamp.setFill(fill);
            QImage expected(lamp.size(), QImage::Format_ARGB32_Premultiplied);
            expected.fill(colours::PanelGrey);
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(QColor(64, 64, 64), 1));
            painter.setBrush(fill);
            painter.drawEllipse(QRectF(lamp.rect()).adjusted(0.5, 0.5, -0.5, -0.5));
            painter.end();
            QCOMPARE(rendered(lamp), expected);
            QCOMPARE(rendered(lamp), expected); // drawn once, then copied
        }
    }

    // A repaint of part of a group frame (a control inside it, a corner) leaves out the
    // dashes it cannot reach and puts the others exactly where a whole repaint puts them.
    void aFrameRepaintedInPartLooksLikeThatPartOfAWholeRepaint() {
        BuiltPanel panel;
        auto* frame = panel.window.findChild<DashedFrame*>(QStringLiteral("tuningFrame"));
        QVERIFY(frame != nullptr);
        const QImage whole = renderedFrame(*frame, frame->rect());
        const QRect inside(100, 100, 120, 30);
        const QRect corner(frame->width() - 40, frame->height() - 20, 40, 20);
        const QRect edge(0, 50, 10, 60);
        for (const QRect& part : {inside, corner, edge}) {
            const QImage partial = renderedFrame(*frame, part);
            QCOMPARE(partial.copy(part), whole.copy(part));
        }
        QVERIFY(whole.copy(edge) != QImage(edge.size(), whole.format()));
    }
};

} // namespace tirno

QTEST_MAIN(tirno::PaintEconomyTest)
#include "paint_economy_test.moc"
