/*
 * Checks when the panel's window is shown as it is and when it goes into a scroll area, first as a
 * plain decision on sizes, then with real windows on the offscreen platform's screens. The window
 * test finds a screen by name, puts the panel there and wraps it in a ScreenFittedWindow, whose
 * top level is either the panel itself or a scroll area. In the scrolled case it scrolls to the
 * controls in turn, then lets the wrapper go and looks at what became of the panel.
 */
#include "app/screen_fit.h"
#include "panel/dashed_frame.h"
#include "panel/panel_controls.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QtTest>

namespace tirno {

// The panel as drawn, and the room its frame needs on a screen.
constexpr QSize PanelSize{913, 634};
constexpr QSize PanelFrame = PanelSize + WindowDecorationAllowance;

class ScreenFitTest : public QObject {
    Q_OBJECT

private slots:
    void theWindowIsScrolledOnlyWhereItsFrameDoesNotFit_data() {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QSize>("available");
        QTest::addColumn<ScreenFit>("fit");
        QTest::newRow("a full-HD desktop at 96 dpi")
            << PanelFrame << QSize(1920, 1040) << ScreenFit::Whole;
        QTest::newRow("a 1366x768 laptop above a 32 px task bar")
            << PanelFrame << QSize(1366, 736) << ScreenFit::Whole;
        // An equal size still fits, so the comparison must include equality. The next two rows
        // take one pixel from one side alone, so neither height nor width can be forgotten.
        QTest::newRow("exactly the available area") << PanelFrame << PanelFrame << ScreenFit::Whole;
        QTest::newRow("one pixel too short")
            << PanelFrame << PanelFrame - QSize(0, 1) << ScreenFit::Scrolled;
        QTest::newRow("one pixel too narrow")
            << PanelFrame << PanelFrame - QSize(1, 0) << ScreenFit::Scrolled;
        QTest::newRow("full HD at 200 %, 960x540 above a task bar")
            << PanelFrame << QSize(960, 508) << ScreenFit::Scrolled;
        // 720 less a 32 px task bar leaves 688, so this row holds only while the window decoration
        // adds at most 54 to the panel's 634.
        QTest::newRow("full HD at 150 %, 1280x720 above a task bar")
            << PanelFrame << QSize(1280, 688) << ScreenFit::Whole;
        QTest::newRow("an 800x600 screen") << PanelFrame << QSize(800, 600) << ScreenFit::Scrolled;
        QTest::newRow("tall but narrow, a portrait screen at 200 %")
            << PanelFrame << QSize(540, 920) << ScreenFit::Scrolled;
    }

    void theWindowIsScrolledOnlyWhereItsFrameDoesNotFit() {
        QFETCH(QSize, frame);
        QFETCH(QSize, available);
        QFETCH(ScreenFit, fit);
        QCOMPARE(screenFitFor(frame, available), fit);
    }

    // The offscreen platform gives the screens of screens.json; each is in device pixels, and
    // the dense ones are scaled by their pixel ratio.
    void everyControlCanBeReachedOnEveryScreen_data() {
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<bool>("scrolled");
        QTest::newRow("800x600") << QStringLiteral("small") << true;
        QTest::newRow("1366x768") << QStringLiteral("laptop") << false;
        // At 200 % the screen measures 960x540, less than the panel's 634 in height; the next one
        // at 150 % is about 1706x960 and has room.
        QTest::newRow("1920x1080 at 200 %") << QStringLiteral("dense") << true;
        QTest::newRow("2560x1440 at 150 %") << QStringLiteral("large") << false;
    }

    void everyControlCanBeReachedOnEveryScreen() {
        QFETCH(QString, screenName);
        QFETCH(bool, scrolled);
        QScreen* screen = screenNamed(screenName);
        QVERIFY2(screen != nullptr, qPrintable(screenName));

        QWidget panel;
        buildPanelControls(panel);
        panel.setScreen(screen);
        panel.move(screen->availableGeometry().topLeft());
        {
            // The inner scope ends the wrapper before the last checks. A QScrollArea deletes the
            // widget it holds, and this panel lives on the stack, so it must be out of the area by
            // then.
            const ScreenFittedWindow shown(panel);
            QWidget& topLevel = shown.topLevel();
            QVERIFY(QTest::qWaitForWindowExposed(&topLevel));
            QCOMPARE(topLevel.screen(), screen);
            QCOMPARE(topLevel.windowTitle(), QStringLiteral("TIRNO"));
            QVERIFY(screen->availableGeometry().contains(topLevel.frameGeometry()));
            if (!scrolled) {
                QCOMPARE(&topLevel, &panel);
                QVERIFY(panel.isWindow());
                return;
            }
            auto* area = qobject_cast<QScrollArea*>(&topLevel);
            QVERIFY(area != nullptr);
            QCOMPARE(area->widget(), &panel);
            QCOMPARE(panel.size(), PanelSize);
            // Direct children have their geometry in the panel's coordinates, which ensureVisible
            // expects; a deeper child's would be relative to its own parent.
            for (QWidget* control : panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (qobject_cast<DashedFrame*>(control) != nullptr) {
                    continue;
                }
                // A field's own idea of being visible is its caret; the whole field is wanted.
                const QRect place = control->geometry();
                // The margins reach past both edges from the centre: a control 80 wide at 0 has
                // its centre at 39, and 41 either way spans -2 to 80.
                area->ensureVisible(place.center().x(), place.center().y(), place.width() / 2 + 1,
                                    place.height() / 2 + 1);
                const QRect shownPlace(control->mapTo(area->viewport(), QPoint(0, 0)),
                                       control->size());
                QVERIFY2(area->viewport()->rect().contains(shownPlace),
                         qPrintable(QStringLiteral("%1 cannot be scrolled into view")
                                        .arg(control->objectName())));
            }
        }
        // The scroll area is gone and the panel, which it held, is whole and its own again.
        QCOMPARE(panel.parentWidget(), nullptr);
        QCOMPARE(panel.size(), PanelSize);
    }

private:
    static QScreen* screenNamed(const QString& name) {
        for (QScreen* screen : QGuiApplication::screens()) {
            if (screen->name() == name) {
                return screen;
            }
        }
        return nullptr;
    }
};

} // namespace tirno

QTEST_MAIN(tirno::ScreenFitTest)
#include "screen_fit_test.moc"
