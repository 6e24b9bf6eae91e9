#include "panel_fixture.h"
#include "session/port_messages.h"

namespace tirno::testing {

class LinkControlTests : public QObject {
    Q_OBJECT
private slots:
    void begainConfiguresInOrderOpensAndPollsAtOnce() {
        PanelFixture f;
        const QColor lampBefore = f.c.Shape4->fill();
        f.comm.log.clear();
        f.click(f.c.Command2);
        QCOMPARE(f.comm.log, QStringList({
                                 "CommPort=" + f.ports.deviceFor(1),
                                 "Settings=9600,N,8,1",
                                 "InputMode=binary",
                                 "InputLen=200",
                                 "InBufferCount=0",
                                 "OutBufferCount=0",
                                 "RThreshold=105",
                                 "InBufferSize=1024",
                                 "OutBufferSize=1024",
                                 "PortOpen=true",
                                 "Output=" + PollAt255,
                             }));
        QVERIFY(f.window.pollTimer().isActive());
        QCOMPARE(f.window.pollTimer().interval(), 1000);
        QCOMPARE(f.window.counters().OutCount, 0);
        QCOMPARE(f.c.Shape4->fill(), lampBefore);
        QVERIFY(f.messages.messages.isEmpty());
    }

    void begainOnAnOpenPortOnlyTellsSo() {
        PanelFixture f;
        f.openPort();
        f.click(f.c.Command2);
        QCOMPARE(f.messages.messages, QStringList({"串口已经打开"}));
        QVERIFY(f.comm.log.isEmpty());
        QVERIFY(f.window.pollTimer().isActive());
    }

    void begainInvertsTheTimerEachTimeItOpens() {
        PanelFixture f;
        f.openPort();
        f.click(f.c.Command3); // close while polling: the timer keeps running
        QVERIFY(!f.comm.portOpen());
        QVERIFY(f.window.pollTimer().isActive());
        f.click(f.c.Command2);
        QVERIFY(f.comm.portOpen());
        QVERIFY(!f.window.pollTimer().isActive());
        QCOMPARE(f.comm.outputs(), QStringList({PollAt255}));
    }

    // Readings that stand still must not look live: the title says when no poll goes out,
    // and "TIRNO" alone while the panel polls (as at start, before the port was ever open).
    void theTitleSaysWhenThePanelIsNotPolling() {
        PanelFixture f;
        const auto title = [&f] { return f.window.windowTitle(); };
        const QString notPolling = QStringLiteral("TIRNO - not polling");
        QCOMPARE(title(), QStringLiteral("TIRNO"));
        f.comm.failNextOpen(PortError::NoDevice, QStringLiteral("No such file or directory"));
        f.click(f.c.Command2);
        QCOMPARE(title(), QStringLiteral("TIRNO")); // nothing was ever polled
        ShownMessageBoxes::closeAll();

        f.click(f.c.Command2);
        QCOMPARE(title(), QStringLiteral("TIRNO"));
        f.deliver(fixtures::ReplyA);
        QCOMPARE(f.c.Shape4->fill(), LampGreen);
        f.click(f.c.Command3); // closed: the ticks send nothing
        QCOMPARE(title(), notPolling);
        f.click(f.c.Command2); // open again, and the timer turned off
        QVERIFY(!f.window.pollTimer().isActive());
        QCOMPARE(title(), notPolling);
        QCOMPARE(f.c.Shape4->fill(), LampGreen); // the window's look is left as it was

        // Every write command leaves polling on.
        f.click(f.c.Command8); // "CLEAR"
        QTRY_VERIFY(f.window.pollTimer().isActive());
        QCOMPARE(title(), QStringLiteral("TIRNO"));

        f.click(f.c.Command3);
        QCOMPARE(title(), notPolling);
        f.click(f.c.Command3); // open again with the timer running: polling resumes
        QCOMPARE(title(), QStringLiteral("TIRNO"));
    }

    void closeOpTogglesThePortAndSendsNothing() {
        PanelFixture f;
        f.openPort();
        f.click(f.c.Command3);
        f.click(f.c.Command3);
        QCOMPARE(f.comm.log, QStringList({"PortOpen=false", "PortOpen=true"}));
        QVERIFY(f.window.pollTimer().isActive());
        f.window.timer1Timer();
        QCOMPARE(f.comm.outputs(), QStringList({PollAt255}));
    }

    void closeOpClickedFirstOpensCom1AtTheDefaults() {
        PanelFixture f;
        QVERIFY(f.comm.log.contains("CommPort=" + f.ports.deviceFor(1)));
        QVERIFY(f.comm.log.contains("Settings=9600,N,8,1"));
        f.comm.log.clear();
        f.click(f.c.Command3);
        QCOMPARE(f.comm.log, QStringList({"PortOpen=true"}));
        QVERIFY(!f.window.pollTimer().isActive());
    }

    void portAndLineSettingsComeFromTheBoxes() {
        struct Case {
            int portEntry;
            QString typedPort;
            QString expectedDevice;
        };
        PortDirectory mapped;
        mapped.map(6, "/dev/ttyUSB7");
        const QList<Case> cases = {
            {5, {}, "/dev/ttyUSB7"},
            {0, "/dev/serial/by-id/usb-rs485", "/dev/serial/by-id/usb-rs485"},
            {0, "COM6", "/dev/ttyUSB7"},
        };
        for (const auto& c : cases) {
            FakeCommFacility comm;
            ShownMessageBoxes messages;
            FixedClock clock;
            PanelWindow window(comm, messages, clock, mapped);
            window.controls().Combo1->setCurrentIndex(c.portEntry);
            if (!c.typedPort.isEmpty()) {
                window.controls().Combo1->setEditText(c.typedPort);
            }
            window.controls().Combo2->setCurrentIndex(6);
            window.controls().Combo3->setEditText("E");
            window.controls().Combo4->setCurrentIndex(0);
            window.controls().Combo5->setCurrentIndex(1);
            comm.log.clear();
            window.command2Click();
            QCOMPARE(comm.log.value(0), "CommPort=" + c.expectedDevice);
            QCOMPARE(comm.log.value(1), "Settings=115200,E,7,2");
        }
    }

    void typedPortTextStaysTextWhenEnterIsPressed() {
        PanelFixture f;
        f.c.Combo1->setFocus();
        f.c.Combo1->lineEdit()->selectAll();
        QTest::keyClicks(f.c.Combo1, "/dev/ttyUSB0");
        QTest::keyClick(f.c.Combo1, Qt::Key_Return);
        QCOMPARE(f.c.Combo1->count(), 6);
        f.comm.log.clear();
        f.click(f.c.Command2);
        QCOMPARE(f.comm.log.value(0), "CommPort=/dev/ttyUSB0");
    }

    void anOpenFailureIsToldAndChangesNothing() {
        struct Case {
            PortError error;
            QString mustMention;
        };
        const QList<Case> cases = {
            {PortError::NoDevice, "/dev/ttyS0"},
            {PortError::PermissionDenied, "dialout"},
            {PortError::Busy, "in use"},
            {PortError::SettingsRefused, "abc"},
            {PortError::NoPortSelected, "No port is selected"},
            {PortError::Other, "Input/output error"},
        };
        for (const auto& c : cases) {
            PanelFixture f;
            f.c.Combo2->setEditText("abc");
            f.comm.failNextOpen(c.error, c.error == PortError::SettingsRefused
                                             ? "baud rate \"abc\" is not a number"
                                             : "Input/output error");
            f.click(f.c.Command2);
            QVERIFY(!f.comm.portOpen());
            QCOMPARE(f.messages.messages.size(), 1);
            QVERIFY2(f.messages.messages[0].contains(c.mustMention),
                     qPrintable(f.messages.messages[0]));
            QVERIFY(f.comm.outputs().isEmpty());
            QVERIFY(!f.window.pollTimer().isActive());
            f.click(f.c.Command2); // the panel stays usable
            QVERIFY(f.comm.portOpen());
        }
    }
};

} // namespace tirno::testing

QTEST_MAIN(tirno::testing::LinkControlTests)
#include "link_control_test.moc"
