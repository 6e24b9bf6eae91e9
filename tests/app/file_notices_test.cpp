// Where a file that fails is told while the panel runs: standard error, every trace, and a
// window beside the panel that waits for nothing.

#include "app/file_notices.h"
#include "link/traffic/frame_trace.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest>

namespace tirno {

class FileNoticesTest : public QObject {
    Q_OBJECT
private slots:
    void aReportShowsAWindowThatStopsNothingAndGoesToEveryTrace() {
        QWidget panel;
        panel.resize(300, 200);
        auto* begain = new QPushButton(QStringLiteral("Begain"), &panel);
        int clicks = 0;
        connect(begain, &QPushButton::clicked, [&] { ++clicks; });
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        QString traced;
        QTextStream out(&traced);
        FrameTrace trace(out);
        FileNotices notices(panel);
        notices.addTrace(trace);
        const QString failed = QStringLiteral(
            "the readings log /media/usb/readings.csv cannot be written: No space left on "
            "device; the panel goes on and tries again with every record");
        notices.report(failed);

        QMessageBox* window = notices.window();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->windowModality(), Qt::NonModal);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(window->text(), failed);
        // The panel still takes the technician's clicks.
        QTest::mouseClick(begain, Qt::LeftButton);
        QCOMPARE(clicks, 1);
        QVERIFY2(traced.endsWith(QStringLiteral(" FILE ") + failed + QLatin1Char('\n')),
                 qPrintable(traced));

        // Dismissed and told again: the same window lists both.
        window->close();
        const QString again = QStringLiteral("the readings log /media/usb/readings.csv is "
                                             "written again; 3 records before this one were "
                                             "lost");
        notices.report(again);
        QCOMPARE(notices.window(), window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->text(), failed + QLatin1Char('\n') + again);
        QCOMPARE(traced.count(QStringLiteral(" FILE ")), 2);
    }

    // A failure told in a window of its own (the monitor's save) is only noted.
    void aNoteShowsNoWindow() {
        QWidget panel;
        QString traced;
        QTextStream out(&traced);
        FrameTrace trace(out);
        FileNotices notices(panel);
        notices.addTrace(trace);
        notices.note(QStringLiteral("the traffic monitor could not save to /x: denied"));
        QCOMPARE(notices.window(), nullptr);
        QVERIFY(traced.contains(
            QStringLiteral(" FILE the traffic monitor could not save to /x: denied\n")));
    }

    // Said on standard error before the window existed (a line of ports.conf): the window
    // shows it, the traces do not repeat it.
    void aShownTextGoesToTheWindowAlone() {
        QWidget panel;
        QString traced;
        QTextStream out(&traced);
        FrameTrace trace(out);
        FileNotices notices(panel);
        notices.addTrace(trace);
        const QString line = QStringLiteral("/home/t/.config/tirno/ports.conf:2: expected "
                                            "COMN=DEVICE with N from 1 to 6, not 'COM8=/dev/x'; "
                                            "line ignored");
        notices.show(line);
        QVERIFY(notices.window());
        QVERIFY(notices.window()->isVisible());
        QCOMPARE(notices.window()->windowModality(), Qt::NonModal);
        QCOMPARE(notices.window()->text(), line);
        QCOMPARE(traced, QString());
    }
};

} // namespace tirno

QTEST_MAIN(tirno::FileNoticesTest)
#include "file_notices_test.moc"
