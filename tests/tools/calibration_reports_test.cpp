// The record on the real panel window, wired as tirno wires it: the tap between window and
// port, the record on the tap. Ctrl+R saves a report through Qt's file dialog; a write the
// instrument did not take is told in a notice that stops nothing.

#include "fixtures/libmodbus_replies.h"
#include "link/traffic/traffic_tap.h"
#include "panel/panel_window.h"
#include "record_events.h"
#include "report_text.h"
#include "support/fake_comm_facility.h"
#include "support/fixed_clock.h"
#include "support/recording_message_sink.h"
#include "tools/record/calibration_reports.h"

#include <QApplication>
#include <QFileDialog>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

namespace tirno::testing {
namespace {

struct RecordedPanel {
    FakeCommFacility comm;
    TrafficTap tap{comm};
    CalibrationReports reports{tap, QStringLiteral("1.0.0")};
    RecordingMessageSink messages;
    FixedClock clock;
    PortDirectory ports;
    PanelWindow window{tap, messages, clock, ports};

    RecordedPanel() {
        window.session().setTrafficObserver(&tap);
        window.session().setCommandObserver(&reports.commandObserver());
        reports.attachTo(window);
    }

    void reply(const char* hex) { comm.deliver(bytesOfHex(QString::fromLatin1(hex))); }
};

QMessageBox* shownNotice() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget);
            box && box->isVisible() && box->objectName() == QLatin1String("tirnoNotice")) {
            return box;
        }
    }
    return nullptr;
}

QFileDialog* shownReportDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

// The path typed into Qt's dialog's name field, then Return, as a technician does.
void typeIntoDialog(QFileDialog& dialog, const QString& path) {
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setText(path);
    QTest::keyClick(name, Qt::Key_Return);
}

// The widgets drawn in the window itself, not in the dialogs and notices it owns.
QStringList widgetNamesOf(const QWidget& window) {
    QStringList names;
    for (const QWidget* child : window.findChildren<QWidget*>()) {
        if (child->window() == &window) {
            names << QString::fromLatin1(child->metaObject()->className()) + child->objectName();
        }
    }
    return names;
}

// Ctrl+R pressed while the technician types in a field of the panel.
bool pressCtrlR(PanelWindow& window) {
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        return false;
    }
    auto* address = window.findChild<QLineEdit*>(QStringLiteral("Text17"));
    address->setFocus();
    QTest::keyClick(address, Qt::Key_R, Qt::ControlModifier);
    return true;
}

void closeNotices() {
    while (QMessageBox* box = shownNotice()) {
        box->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

class CalibrationReportsTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { closeNotices(); }

    void ctrlRSavesTheReportWhereTheTechnicianChooses() {
        RecordedPanel p;
        p.window.show();
        const QStringList before = widgetNamesOf(p.window);
        p.window.command2Click(); // "Begain": COM1 opens and is polled at once
        p.reply(fixtures::ReplyA);

        QVERIFY(pressCtrlR(p.window));
        QFileDialog* dialog = shownReportDialog();
        QVERIFY(dialog);
        // It stops nothing but the panel's clicks while it asks: no loop of its own.
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("found-and-left.pdf"));
        typeIntoDialog(*dialog, path);

        QVERIFY(QFile::exists(path));
        QFile json(dir.filePath(QStringLiteral("found-and-left.json")));
        QVERIFY(json.open(QIODevice::ReadOnly));
        const QJsonObject record = QJsonDocument::fromJson(json.readAll()).object();
        QCOMPARE(record["asFound"]["values"]["显示值"].toDouble(), 1234.5);
        QCOMPARE(record["address"].toInt(), 1);
        QCOMPARE(record["panelVersion"].toString(), QStringLiteral("1.0.0"));
        QMessageBox* notice = shownNotice();
        QVERIFY(notice);
        QVERIFY2(notice->text().startsWith(QStringLiteral("记录报告已保存")),
                 qPrintable(notice->text()));
        QVERIFY(notice->text().contains(path));
        // Nothing was added to the panel itself.
        QCOMPARE(widgetNamesOf(p.window), before);
    }

    void aPathThatCannotBeWrittenIsSaidInANotice() {
        RecordedPanel p;
        p.window.show();
        QVERIFY(pressCtrlR(p.window));
        QFileDialog* dialog = shownReportDialog();
        QVERIFY(dialog);
        typeIntoDialog(*dialog, QStringLiteral("/nonexistent-dir/report.pdf"));
        QMessageBox* notice = shownNotice();
        QVERIFY(notice);
        QVERIFY2(notice->text().startsWith(QStringLiteral("无法保存记录报告")),
                 qPrintable(notice->text()));
        QVERIFY2(notice->text().contains(QStringLiteral("/nonexistent-dir/report.")),
                 qPrintable(notice->text()));
        QVERIFY(!notice->isModal());
    }

    // The dialog asks before replacing a file at the PDF's path, not at the JSON's: a
    // spreadsheet there is left as it was, and the notice says why.
    void aFileBesideThatIsNotARecordIsLeftAsItWas() {
        RecordedPanel p;
        p.window.show();
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.pdf"));
        const QString json = dir.filePath(QStringLiteral("settings.json"));
        QFile sheet(json);
        QVERIFY(sheet.open(QIODevice::WriteOnly));
        sheet.write("DS_H,DS_L\r\n3000,0\r\n");
        sheet.close();
        QVERIFY(pressCtrlR(p.window));
        QFileDialog* dialog = shownReportDialog();
        QVERIFY(dialog);
        typeIntoDialog(*dialog, path);
        QMessageBox* notice = shownNotice();
        QVERIFY(notice);
        QVERIFY2(notice->text().startsWith(QStringLiteral("无法保存记录报告")),
                 qPrintable(notice->text()));
        QVERIFY2(
            notice->text().contains(
                QStringLiteral("%1 is not a report of tirno's; it is left as it is").arg(json)),
            qPrintable(notice->text()));
        QVERIFY(!QFile::exists(path));
        QVERIFY(sheet.open(QIODevice::ReadOnly));
        QCOMPARE(sheet.readAll(), QByteArray("DS_H,DS_L\r\n3000,0\r\n"));
    }

    // Kept while the session goes on: told once when it cannot be written, and once when it
    // is written again.
    void theKeptRecordSaysWhenItCannotBeWrittenAndWhenItIsAgain() {
        RecordedPanel p;
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.pdf"));
        const QString json = dir.filePath(QStringLiteral("r.json"));
        QCOMPARE(::mkfifo(QFile::encodeName(json).constData(), 0600), 0);
        QStringList notices;
        p.reports.keepRecordAt(path, ForeignFiles::Kept,
                               [&](const QString& text) { notices << text; });
        p.window.command2Click(); // the port opens: the record grows
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(notices[0], QStringLiteral("the calibration record %1 cannot be kept up to date: "
                                            "%1 is a FIFO, not a regular file; a report goes "
                                            "only into a file; the panel tries again when the "
                                            "record grows")
                                 .arg(json));
        QVERIFY(QFile::remove(json));
        p.reply(fixtures::ReplyA); // the reading as found
        QTRY_COMPARE(notices.size(), 2);
        QCOMPARE(notices[1],
                 QStringLiteral("the calibration record %1 is written again").arg(json));
        const QJsonObject record = jsonIn(json);
        QCOMPARE(record["asFound"]["values"][QStringLiteral("显示值")].toDouble(), 1234.5);
    }

    // A settings SAVE whose values the replies after it never show: told once, and the
    // panel goes on taking replies while the notice is up.
    void aWriteTheInstrumentDidNotTakeIsToldWithoutStoppingThePanel() {
        RecordedPanel p;
        p.window.show();
        p.window.command2Click();
        p.reply(fixtures::ReplyA);
        // DS_H 65535 and the rest as libmodbus's reply B holds them; the replies keep reply
        // A's 1000.
        p.reports.commandObserver().commandEnded(settingsSaveOf(65535, 256, 5, 255));
        for (int i = 0; i < 2; ++i) {
            p.reply(fixtures::ReplyA);
        }
        QVERIFY(!shownNotice());
        p.reply(fixtures::ReplyA);
        QMessageBox* notice = shownNotice();
        QVERIFY(notice);
        QVERIFY2(notice->text().startsWith(QStringLiteral("写入值未生效: settings SAVE")),
                 qPrintable(notice->text()));
        QVERIFY2(notice->text().contains(QStringLiteral("DS_H 1000 where 65535 was written")),
                 qPrintable(notice->text()));
        QVERIFY(!notice->isModal());
        QVERIFY(!QApplication::activeModalWidget());

        const std::int64_t in = p.window.counters().InCount;
        p.reply(fixtures::ReplyA);
        p.reply(fixtures::ReplyA);
        QCOMPARE(p.window.counters().InCount, in + 2);
        const QWidgetList windows = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(
                     windows.begin(), windows.end(),
                     [](QWidget* w) { return w->isVisible() && qobject_cast<QMessageBox*>(w); }),
                 1);
        QVERIFY(p.messages.messages.isEmpty());
    }
};

} // namespace tirno::testing

QTEST_MAIN(tirno::testing::CalibrationReportsTest)
#include "calibration_reports_test.moc"
