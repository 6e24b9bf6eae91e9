// A technician's calibration at the real tirno-sim through the real panel window, with the
// record wired as tirno wires it: "Begain", a settings "SAVE" with a new DS_H, "gather" of
// R_2 and a correction "SAVE" of edited values, the port closed, then the report written as
// `tirno --report` writes it when the panel closes. Its PDF (read with pdftotext) and its
// JSON hold the old and new DS_H, every write with the instrument's answer, the check of
// each "SAVE", the readings before the gather, and as found beside as left. An instrument
// that refuses a write, and one that answers a write and ignores it, show up as such.

#include "report_text.h"
#include "simulated_panel.h"
#include "tools/record/calibration_reports.h"

#include <QApplication>
#include <QJsonArray>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

namespace tirno::testing {
namespace {

const QStringList SettingsFields = {"Text7", "Text8", "Text5", "Text6"}; // DS_H, DS_L, BAUD, ADD
const QStringList CorrectionFields = {"Text11", "Text12", "Text13", "Text14", "Text15", "Text16"};
// The simulator's factory range 2: the points (2000, 1998), (4000, 3996), (6000, 5994).
const QStringList FactoryRange2 = {"2000", "1998", "4000", "3996", "6000", "5994"};
const QStringList EditedRange2 = {"2100", "1990", "4100", "3990", "6100", "5990"};

bool waitForTexts(const LivePanel& panel, const QStringList& fields, const QStringList& expected) {
    return QTest::qWaitFor([&] { return panel.texts(fields) == expected; }, 5000);
}

QString noticeText() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget);
            box && box->isVisible() && box->objectName() == QLatin1String("tirnoNotice")) {
            return box->text();
        }
    }
    return {};
}

} // namespace

class RecordWorkflowTest : public QObject {
    Q_OBJECT
private slots:
    void aCalibrationIsRecordedAndReported_data() {
        QTest::addColumn<QStringList>("simulatorOptions");
        QTest::addColumn<QString>("baudTyped");
        // What the settings SAVE's check finds, and the as-left DS_H and BAUD.
        QTest::addColumn<QString>("settingsVerdict");
        QTest::addColumn<QString>("leftDsHigh");
        QTest::addColumn<QString>("leftBaud");
        // The lines of the PDF that show it, and the notice's words (none when taken).
        QTest::addColumn<QStringList>("pdfLines");
        QTest::addColumn<QString>("told");

        QTest::newRow("an instrument that takes every write")
            << QStringList{} << "3"
            << "confirmed"
            << "1500"
            << "3"
            << QStringList{"DS_H 3000 1500 changed", "5 DS_H 1500 accepted", "7 BAUD 3 accepted",
                           "DS_H 1500 1500 as written"}
            << QString();
        QTest::newRow("an instrument that refuses BAUD 9")
            << QStringList{} << "9"
            << "differs"
            << "1500"
            << "3"
            << QStringList{"DS_H 3000 1500 changed",
                           "BAUD 3 3",
                           "7 BAUD 9 refused (exception 03: illegal data value)",
                           "BAUD 9 3 DIFFERS",
                           "DS_H 1500 1500 as written",
                           "Check: DIFFERS: the 3 replies after the command do not show every "
                           "value written."}
            // One box for one refusal: the session's, which names the exception.
            << QString();
        QTest::newRow("an instrument that ignores the DS_H written")
            << QStringList{"--ignore-write", "5"} << "3"
            << "differs"
            << "3000"
            << "3"
            << QStringList{"DS_H 3000 3000", "5 DS_H 1500 accepted", "DS_H 1500 3000 DIFFERS",
                           "BAUD 3 3 as written",
                           "Check: DIFFERS: the 3 replies after the command do not show every "
                           "value written."}
            << QStringLiteral("DS_H 3000 where 1500 was written");
    }
    void aCalibrationIsRecordedAndReported() {
        QFETCH(QStringList, simulatorOptions);
        QFETCH(QString, baudTyped);
        QFETCH(QString, settingsVerdict);
        QFETCH(QString, leftDsHigh);
        QFETCH(QString, leftBaud);
        QFETCH(QStringList, pdfLines);
        QFETCH(QString, told);

        SimulatedPanel sim;
        QVERIFY(sim.raise(simulatorOptions, QStringLiteral("200")));
        LivePanel& p = *sim.panel;
        CalibrationReports reports(sim.tap(), QStringLiteral("1.0.0"));
        p.window.session().setCommandObserver(&reports.commandObserver());
        reports.attachTo(p.window);
        p.window.show();

        p.begain();
        QVERIFY(p.waitForInCount(1));
        QCOMPARE(p.texts(SettingsFields), QStringList({"3000", "0", "3", "1"}));

        p.type(p.c.Text7, QStringLiteral("1500"));
        p.type(p.c.Text5, baudTyped);
        QVERIFY(p.clickAfterNextReply(p.c.Command7));
        QVERIFY2(waitForTexts(p, SettingsFields, {leftDsHigh, "0", leftBaud, "1"}),
                 qPrintable(p.texts(SettingsFields).join(' ')));
        // The session tells the record of each command once its writes are answered.
        QTRY_VERIFY2_WITH_TIMEOUT(reports.record().commands().size() == 1,
                                  "the session told the record of no settings SAVE", 5000);
        QVERIFY(p.waitForMoreReplies(3));
        QCOMPARE(noticeText().contains(told), true);
        QCOMPARE(noticeText().isEmpty(), told.isEmpty());
        // A refusal is told once, by the session, when the command has ended.
        const bool refused = baudTyped == QLatin1String("9");
        QCOMPARE(p.messages.messages.size(), refused ? 1 : 0);
        if (refused) {
            QVERIFY2(p.messages.messages[0].startsWith(QStringLiteral("仪表拒绝了 settings SAVE")),
                     qPrintable(p.messages.messages[0]));
            QVERIFY2(p.messages.messages[0].contains(QStringLiteral("exception 03")),
                     qPrintable(p.messages.messages[0]));
        }

        p.click(p.control<QCheckBox>("Check10")); // "R_2"
        QVERIFY(p.clickAfterNextReply(p.c.Command9));
        QVERIFY2(waitForTexts(p, CorrectionFields, FactoryRange2),
                 qPrintable(p.texts(CorrectionFields).join(' ')));
        for (qsizetype i = 0; i < EditedRange2.size(); ++i) {
            p.type(p.control<QLineEdit>(qPrintable(CorrectionFields[i])), EditedRange2[i]);
        }
        QVERIFY(p.clickAfterNextReply(p.c.Command10));
        QVERIFY(p.waitForMoreReplies(3));
        p.click(p.c.Command3); // "Close/OP": the port closes
        QVERIFY(!p.comm.portOpen());

        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("calibration.pdf"));
        QString error;
        QVERIFY2(reports.write(path, ForeignFiles::Kept, error), qPrintable(error));

        const QString text = pdfText(path);
        const QStringList common{
            "Address 255", "Instrument's ADD 1", "Value As found As left",
            "Correction values (found: the range the instrument held; left: range 2)",
            "ONE, upper row 1000 2100 changed", "THREE, lower row 2997 5990 changed",
            "6 DS_L 0 accepted", "8 ADD 1 accepted", "10 command 66 accepted",
            "10 command 41 accepted", "11 ONE, upper row 2100 accepted",
            "16 THREE, lower row 5990 accepted",
            // The correction SAVE's check; the first reply after it may be the one.
            "Check: confirmed: reply", "THREE, lower row 5990 5990 as written"};
        for (const QString& line : common + pdfLines) {
            QVERIFY2(hasLine(text, line),
                     qPrintable(QStringLiteral("no line \"%1\" in:\n%2").arg(line, text)));
        }
        const QJsonObject json = jsonIn(dir.filePath(QStringLiteral("calibration.json")));
        QCOMPARE(json["asFound"]["values"]["DS_H"].toInt(), 3000);
        QCOMPARE(json["asLeft"]["values"]["DS_H"].toInt(), leftDsHigh.toInt());
        QCOMPARE(json["asLeft"]["values"]["BAUD"].toInt(), leftBaud.toInt());
        QCOMPARE(json["asLeft"]["values"]["ONE, upper row"].toInt(), 2100);
        QCOMPARE(json["asLeft"]["correctionRange"].toInt(), 2);
        const QJsonArray commands = json["commands"].toArray();
        QCOMPARE(commands.size(), 3);

        const QJsonObject save = commands[0].toObject();
        QCOMPARE(save["button"].toString(), QStringLiteral("settings SAVE"));
        QCOMPARE(save["address"].toInt(), 255);
        const QJsonArray writes = save["writes"].toArray();
        QCOMPARE(writes.size(), 5);
        QCOMPARE(writes[0]["field"].toString(), QStringLiteral("DS_H"));
        QCOMPARE(writes[0]["value"].toInt(), 1500);
        QCOMPARE(writes[0]["answer"].toString(), QStringLiteral("accepted"));
        QCOMPARE(writes[2]["value"].toInt(), baudTyped.toInt());
        QCOMPARE(writes[2]["answer"].toString(), baudTyped == QLatin1String("9")
                                                     ? QStringLiteral("refused")
                                                     : QStringLiteral("accepted"));
        QCOMPARE(save["check"]["verdict"].toString(), settingsVerdict);

        const QJsonObject gather = commands[1].toObject();
        QCOMPARE(gather["button"].toString(), QStringLiteral("gather"));
        QCOMPARE(gather["writes"][0]["value"].toInt(), 41);
        QCOMPARE(gather["gather"]["range"].toInt(), 2);
        QVERIFY(gather["gather"]["readings"].toInt() >= 5);
        const double mean = gather["gather"]["显示值"]["mean"].toDouble();
        QVERIFY2(mean > 1234.5 - 2.4 && mean < 1234.5 + 2.4, qPrintable(QString::number(mean)));
        QVERIFY(gather["gather"]["显示值"]["standardDeviation"].toDouble() < 2.0);
        QVERIFY(gather["gather"]["AD_TOTO"]["minimum"].toDouble() > 0);

        const QJsonObject correction = commands[2].toObject();
        QCOMPARE(correction["button"].toString(), QStringLiteral("correction SAVE"));
        QCOMPARE(correction["writes"].toArray().size(), 7);
        QCOMPARE(correction["check"]["verdict"].toString(), QStringLiteral("confirmed"));
        QCOMPARE(correction["correctionRange"].toInt(), 2);
        QCOMPARE(json["portEvents"].toArray().last()["event"].toString(), QStringLiteral("closed"));
    }
};

} // namespace tirno::testing

QTEST_MAIN(tirno::testing::RecordWorkflowTest)
#include "record_workflow_test.moc"
