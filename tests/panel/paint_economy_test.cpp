// The panel repaints a few fields and the lamp on every poll; these tests hold the ways it
// keeps that cheap to the rule that the window must look exactly as it would without them.

#include "panel/activity_lamp.h"
#include "panel/control_table.h"
#include "panel/dashed_frame.h"
#include "panel/field_text.h"
#include "panel/paint/frame_pacer.h"
#include "panel/paint/picture_cache.h"
#include "panel/panel_controls.h"
#include "panel/panel_style.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <functional>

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

// A top-level window whose one child counts its paints.
struct PacedWindow {
    explicit PacedWindow(std::chrono::milliseconds frame) : pacer(window, frame) {
        window.resize(200, 100);
        child.setGeometry(10, 10, 50, 50);
        child.installEventFilter(&counter);
    }

    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    };

    // What Qt draws at once: the update requests already posted.
    int paintsAfterChange() {
        child.update();
        QCoreApplication::sendPostedEvents();
        return counter.paints;
    }

    QWidget window;
    QWidget child{&window};
    PaintCounter counter;
    FramePacer pacer;
};

// The field as it looks written directly, laid out at once, with the text it holds.
QImage writtenDirectly(QLineEdit& field) {
    const QString text = field.text();
    field.clear();
    field.setText(text);
    field.setCursorPosition(0);
    return rendered(field);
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

    // One picture per key: asked again, the cache copies; any part of the key that differs
    // draws anew, and a full cache starts over rather than grow.
    void aPictureIsDrawnOncePerKey() {
        PictureKey base;
        base.text = QStringLiteral("AD");
        base.width = 20;
        base.height = 10;
        base.background = qRgb(192, 192, 192);
        const std::vector<std::pair<const char*, std::function<void(PictureKey&)>>> changes{
            {"caption", [](PictureKey& k) { k.text = QStringLiteral("SIN3"); }},
            {"font", [](PictureKey& k) { k.font.setPixelSize(31); }},
            {"width", [](PictureKey& k) { k.width = 21; }},
            {"height", [](PictureKey& k) { k.height = 11; }},
            {"pixel ratio", [](PictureKey& k) { k.ratio = 2; }},
            {"state", [](PictureKey& k) { k.state = 1; }},
            {"line width", [](PictureKey& k) { k.lineWidth = 2; }},
            {"palette", [](PictureKey& k) { k.palette = 7; }},
            {"background", [](PictureKey& k) { k.background = qRgb(255, 255, 192); }},
            {"direction", [](PictureKey& k) { k.direction = 1; }},
        };
        PictureCache cache(changes.size() + 1);
        int drawings = 0;
        const auto draw = [&](QPainter& painter) {
            ++drawings;
            painter.fillRect(2, 2, 4, 4, Qt::black);
        };
        const QImage first = cache.picture(base, draw).toImage();
        QCOMPARE(first.size(), QSize(20, 10));
        QCOMPARE(first.pixelColor(0, 0), QColor(192, 192, 192));
        QCOMPARE(first.pixelColor(3, 3), QColor(Qt::black));
        QCOMPARE(cache.picture(base, draw).toImage(), first);
        QCOMPARE(drawings, 1);
        for (const auto& [name, change] : changes) {
            PictureKey other = base;
            change(other);
            const int before = drawings;
            cache.picture(other, draw);
            QVERIFY2(drawings == before + 1, name);
            cache.picture(other, draw);
            QVERIFY2(drawings == before + 1, name);
        }
        cache.picture(base, draw);
        QCOMPARE(drawings, int(changes.size()) + 1);
        PictureKey oneTooMany = base;
        oneTooMany.state = 99;
        cache.picture(oneTooMany, draw);
        cache.picture(base, draw);
        QCOMPARE(drawings, int(changes.size()) + 3);
    }

    // After a frame without drawing, a change and the next are drawn at once (a request and
    // its reply); a third within the frame waits for it, and everything that changed while
    // it waited is drawn once. A long frame keeps the test from racing the clock.
    void theWindowIsDrawnAtMostOncePerFrameOnceItChangesFast() {
        PacedWindow paced(std::chrono::milliseconds(400));
        paced.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&paced.window));
        QTest::qWait(450);
        const int shown = paced.counter.paints;
        QCOMPARE(paced.paintsAfterChange(), shown + 1);
        QCOMPARE(paced.paintsAfterChange(), shown + 2);
        QCOMPARE(paced.paintsAfterChange(), shown + 2);
        QCOMPARE(paced.paintsAfterChange(), shown + 2);
        QTRY_COMPARE(paced.counter.paints, shown + 3);
        QTest::qWait(450);
        QCOMPARE(paced.counter.paints, shown + 3);
    }

    // A field the poll writes while nobody sees the window keeps its text but lays none out;
    // drawn, it shows exactly what a field given that text directly shows.
    void aFieldWrittenUnseenLaysOutNothingUntilDrawn() {
        BuiltPanel panel;
        for (QLineEdit* field :
             {panel.controls.Text36, panel.controls.Text1, panel.controls.Text2}) {
            for (const char* text : {"1234", "-5.6", "4294967295"}) {
                showText(field, QString::fromLatin1(text));
                QCOMPARE(field->text(), QString::fromLatin1(text));
                QVERIFY2(field->displayText().isEmpty(), qPrintable(field->objectName()));
            }
            const QImage drawn = rendered(*field);
            QCOMPARE(field->displayText(), field->text());
            QVERIFY2(drawn == writtenDirectly(*field), qPrintable(field->objectName()));
        }
    }

    // Written faster than the window is drawn, a shown field draws its last text.
    void aShownFieldDrawsItsLastText() {
        BuiltPanel panel;
        panel.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel.window));
        QLineEdit& field = *panel.controls.Text35;
        for (int out = 1; out <= 50; ++out) {
            showText(&field, QString::number(out));
        }
        QTRY_COMPARE(field.displayText(), QStringLiteral("50"));
        const QImage drawn = rendered(field);
        QCOMPARE(drawn, writtenDirectly(field));
    }

    // Only the panel's own fields defer their layout; any other field is written as usual.
    void aFieldOutsideThePanelLaysOutAtOnce() {
        QLineEdit field;
        showText(&field, QStringLiteral("12"));
        QCOMPARE(field.displayText(), QStringLiteral("12"));
        QCOMPARE(field.echoMode(), QLineEdit::Normal);
    }
};

} // namespace tirno

QTEST_MAIN(tirno::PaintEconomyTest)
#include "paint_economy_test.moc"
