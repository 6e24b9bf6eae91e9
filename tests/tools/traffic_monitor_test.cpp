#include "fixtures/libmodbus_replies.h"
#include "tools/monitor/traffic_monitor_window.h"
#include "traffic_events.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace tirno::testing {
namespace {

QTableView* tableOf(TrafficMonitorWindow& window) {
    return window.findChild<QTableView*>(QStringLiteral("monitorTable"));
}

QPushButton* buttonOf(TrafficMonitorWindow& window, const char* name) {
    return window.findChild<QPushButton*>(QString::fromLatin1(name));
}

// Reads the model, not the painted view, so the window need not be shown. toString() turns an
// empty QVariant into an empty string.
QString cell(TrafficMonitorWindow& window, int row, int column, int role = Qt::DisplayRole) {
    const QAbstractItemModel* model = tableOf(window)->model();
    return model->data(model->index(row, column), role).toString();
}

// A whole reply is wider than the column: the row shows its first 24 bytes, the tooltip all.
QString shownBytesOf(const QString& hex) {
    // Empty parts are skipped, so an event without a frame gives a list of size 0 and comes back
    // as the empty string it was.
    const QStringList bytes = hex.split(' ', Qt::SkipEmptyParts);
    // Exactly 24 bytes still fit unshortened; the 25th brings the cut and the length.
    if (bytes.size() <= 24) {
        return hex;
    }
    return bytes.mid(0, 24).join(' ') + QStringLiteral(" ... (%1 bytes)").arg(bytes.size());
}

int rowsShown(TrafficMonitorWindow& window) {
    return tableOf(window)->model()->rowCount();
}

QString countsShown(TrafficMonitorWindow& window) {
    return window.findChild<QLabel*>(QStringLiteral("monitorCounts"))->text();
}

// Two polls answered, one answered with a spoiled CRC, one with a write echo, one echo of
// our own frame, one without an answer.
void feedABusyLine(TrafficMonitorWindow& window) {
    // The four polls go in first and six more events follow, so the table gets ten rows.
    for (int poll = 0; poll < 4; ++poll) {
        window.observe(eventOf(TrafficKind::Sent, PollRequest));
    }
    window.observe(receivedOf(fixtures::ReplyA));
    window.observe(receivedOf(fixtures::ReplyB));
    // Just the last hex digit is changed, so the length and function code stay those of a good
    // reply and the CRC is what refuses it.
    window.observe(receivedOf(withBadCrc(fixtures::ReplyZero)));
    // A frame of ours given as Received is judged by its bytes and refused for function code 06;
    // the next line gives one as Echo, which has a counter of its own.
    window.observe(receivedOf(TareWrite));
    window.observe(eventOf(TrafficKind::Echo, PollRequest));
    window.observe(eventOf(TrafficKind::NoReply, {}, QStringLiteral("poll 4")));
}

} // namespace

class TrafficMonitorTests : public QObject {
    Q_OBJECT
private slots:
    // Rows for the test of the same name below, which fetches the columns by name. The verdict
    // travels as an int and is cast back to MonitorVerdict when its count is read. The bytes
    // column holds the whole frame, from which the test works out the shortened cell.
    void eachFrameIsARowWithTimeDirectionBytesAndVerdict_data() {
        QTest::addColumn<TrafficEvent>("event");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("bytes");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<int>("counted");
        QTest::newRow("a poll sent") << eventOf(TrafficKind::Sent, PollRequest) << "TX"
                                     << PollRequest << "sent" << int(MonitorVerdict::Sent);
        QTest::newRow("a write refused by the port")
            << eventOf(TrafficKind::SendFailed, TareWrite, "device gone") << "TX" << TareWrite
            << "send failed: device gone" << int(MonitorVerdict::SendFailed);
        QTest::newRow("a libmodbus reply accepted")
            << receivedOf(fixtures::ReplyA) << "RX" << fixtures::ReplyA << "accepted"
            << int(MonitorVerdict::Accepted);
        QTest::newRow("a write echo where a reply was due")
            << receivedOf(TareWrite) << "RX" << TareWrite << "rejected: function code 06"
            << int(MonitorVerdict::RejectedFunction);
        QTest::newRow("a reply with a spoiled CRC")
            << receivedOf(withBadCrc(fixtures::ReplyZero)) << "RX"
            << QString::fromStdString(withBadCrc(fixtures::ReplyZero)) << "rejected: CRC"
            << int(MonitorVerdict::RejectedCrc);
        QTest::newRow("one stray byte")
            << receivedOf("01") << "RX"
            << "01"
            << "rejected: too short (1 bytes)" << int(MonitorVerdict::RejectedShort);
        QTest::newRow("our own poll echoed")
            << eventOf(TrafficKind::Echo, PollRequest) << "RX" << PollRequest
            << "echo: own frame dropped" << int(MonitorVerdict::Echo);
        // No frame belongs to this event, so direction and bytes stay empty and its text follows
        // the prefix in the verdict.
        QTest::newRow("a poll without reply") << eventOf(TrafficKind::NoReply, {}, "poll 7") << ""
                                              << ""
                                              << "no reply: poll 7" << int(MonitorVerdict::NoReply);
        QTest::newRow("the port lost")
            << eventOf(TrafficKind::PortLost, {}, "/dev/ttyUSB0: gone") << ""
            << ""
            << "port lost: /dev/ttyUSB0: gone" << int(MonitorVerdict::PortEvent);
        QTest::newRow("a new verdict on the line")
            << eventOf(TrafficKind::Line, {}, "silent: nothing comes back") << ""
            << ""
            << "line: silent: nothing comes back" << int(MonitorVerdict::PortEvent);
    }
    void eachFrameIsARowWithTimeDirectionBytesAndVerdict() {
        QFETCH(TrafficEvent, event);
        QFETCH(QString, direction);
        QFETCH(QString, bytes);
        QFETCH(QString, verdict);
        QFETCH(int, counted);
        TrafficMonitorWindow window;
        window.observe(event);
        window.publish();
        QCOMPARE(rowsShown(window), 1);
        QCOMPARE(cell(window, 0, TrafficRingModel::Time), QStringLiteral("08:30:15.123"));
        QCOMPARE(cell(window, 0, TrafficRingModel::Direction), direction);
        QCOMPARE(cell(window, 0, TrafficRingModel::Bytes), shownBytesOf(bytes));
        QCOMPARE(cell(window, 0, TrafficRingModel::Bytes, Qt::ToolTipRole), bytes);
        QCOMPARE(cell(window, 0, TrafficRingModel::Verdict), verdict);
        QCOMPARE(window.count(static_cast<MonitorVerdict>(counted)), 1U);
    }

    // The expected cell is written out here because shownBytesOf() repeats the shortening rule and
    // could share a mistake with the window.
    void aWholeReplyShowsItsFirst24BytesAndItsLength() {
        TrafficMonitorWindow window;
        window.observe(receivedOf(fixtures::ReplyA));
        window.publish();
        QCOMPARE(cell(window, 0, TrafficRingModel::Bytes),
                 QStringLiteral("01 03 64 00 00 30 39 FF FF FF FF 00 01 00 02 00 00 00 00 00 03 "
                                "00 01 03 ... (105 bytes)"));
    }

    void rowsReachTheTableOnlyWhenPublished() {
        TrafficMonitorWindow window;
        window.observe(eventOf(TrafficKind::Sent, PollRequest));
        // No event loop has run since observe(), so the timer had no chance to fire and the poll
        // must still be waiting. QTRY_COMPARE below runs the loop until the row appears.
        QCOMPARE(rowsShown(window), 0);
        // The window's own timer publishes them.
        QTRY_COMPARE(rowsShown(window), 1);
    }

    void countsPerVerdict() {
        TrafficMonitorWindow window;
        feedABusyLine(window);
        window.publish();
        QCOMPARE(window.count(MonitorVerdict::Sent), 4U);
        QCOMPARE(window.count(MonitorVerdict::Accepted), 2U);
        QCOMPARE(window.count(MonitorVerdict::RejectedCrc), 1U);
        QCOMPARE(window.count(MonitorVerdict::RejectedFunction), 1U);
        QCOMPARE(window.count(MonitorVerdict::RejectedShort), 0U);
        QCOMPARE(window.count(MonitorVerdict::Echo), 1U);
        QCOMPARE(window.count(MonitorVerdict::NoReply), 1U);
        QCOMPARE(
            countsShown(window),
            QStringLiteral(
                "sent 4 | send failed 0 | accepted 2 | rejected: function code 1 | "
                "rejected: CRC 1 | rejected: too short 0 | echo 1 | no reply 1 | discarded 0 | "
                "port events 0"));
        // 4 sent, 2 accepted, 2 rejected, 1 echo and 1 without reply: each event has one row and
        // one count.
        QCOMPARE(rowsShown(window), 10);
    }

    void pauseStopsTheRowsButNotTheCounts() {
        TrafficMonitorWindow window;
        window.observe(eventOf(TrafficKind::Sent, PollRequest));
        QTest::mouseClick(buttonOf(window, "monitorPause"), Qt::LeftButton);
        feedABusyLine(window);
        window.publish();
        // The poll observed before the pause still gets its row; the ten events observed during it
        // get none, though their four polls raise the sent count from 1 to 5.
        QCOMPARE(rowsShown(window), 1);
        QCOMPARE(window.count(MonitorVerdict::Sent), 5U);
        QVERIFY(countsShown(window).startsWith(QStringLiteral("sent 5 |")));

        QTest::mouseClick(buttonOf(window, "monitorPause"), Qt::LeftButton);
        window.observe(receivedOf(fixtures::ReplyA));
        window.publish();
        // Resuming does not bring back the ten events missed: the new reply is the second row,
        // below the first.
        QCOMPARE(rowsShown(window), 2);
        QCOMPARE(cell(window, 1, TrafficRingModel::Verdict), QStringLiteral("accepted"));
    }

    void clearEmptiesRowsAndCounts() {
        TrafficMonitorWindow window;
        feedABusyLine(window);
        window.publish();
        window.observe(eventOf(TrafficKind::Sent, PollRequest)); // held, not yet shown
        // Clearing has to drop the held poll too; otherwise the next publish() would bring it back
        // as a row.
        QTest::mouseClick(buttonOf(window, "monitorClear"), Qt::LeftButton);
        window.publish();
        QCOMPARE(rowsShown(window), 0);
        QCOMPARE(window.count(MonitorVerdict::Sent), 0U);
        QVERIFY(
            countsShown(window).startsWith(QStringLiteral("sent 0 | send failed 0 | accepted 0")));
        window.observe(receivedOf(fixtures::ReplyB));
        window.publish();
        QCOMPARE(rowsShown(window), 1);
    }

    void saveWritesTheRowsAndTheCounts() {
        TrafficMonitorWindow window;
        window.observe(eventOf(TrafficKind::Sent, PollRequest));
        // 12 ms after 15.123 gives 15.135 in the file, and the 1000 ms of the next event give
        // 16.123.
        window.observe(receivedOf(fixtures::ReplyA, moment(12)));
        window.observe(receivedOf(TareWrite, moment(1000)));
        window.publish();
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("traffic.txt"));
        QString error;
        QVERIFY2(window.saveTo(path, error), qPrintable(error));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        QCOMPARE(lines.size(), 6); // the last one empty after the final line feed
        QCOMPARE(lines[0], QStringLiteral("time\tdirection\tbytes\tverdict"));
        // Unlike the table, the file writes the full date and, for the reply below, all its bytes
        // instead of the first 24.
        QCOMPARE(lines[1],
                 QStringLiteral("2026-12-22T08:30:15.123\tTX\t%1\tsent").arg(PollRequest));
        QCOMPARE(lines[2],
                 QStringLiteral("2026-12-22T08:30:15.135\tRX\t%1\taccepted").arg(fixtures::ReplyA));
        QCOMPARE(lines[3],
                 QStringLiteral("2026-12-22T08:30:16.123\tRX\t%1\trejected: function code 06")
                     .arg(TareWrite));
        // Compared with the window's own text first, then with numbers written out here, so that a
        // wrong countsText() cannot pass.
        QCOMPARE(lines[4], "counts: " + window.countsText());
        QVERIFY(lines[4].contains(QStringLiteral("accepted 1 | rejected: function code 1")));
    }

    void saveToAFolderThatIsMissingSaysWhy() {
        TrafficMonitorWindow window;
        QString error;
        QVERIFY(!window.saveTo(QStringLiteral("/nonexistent-dir/traffic.txt"), error));
        QVERIFY(!error.isEmpty());
    }

    // A full disk takes the whole file into QFile's buffer and refuses it only when the file
    // closes: the save must not report success. The failure is told in a box on the monitor
    // that returns at once and blocks no other window, and to the notice.
    void saveToAFullDiskSaysSoWithoutStoppingThePanel() {
        QWidget panel;
        auto* begain = new QPushButton(QStringLiteral("Begain"), &panel);
        int clicks = 0;
        connect(begain, &QPushButton::clicked, [&] { ++clicks; });
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        TrafficMonitorWindow window;
        QStringList notices;
        window.setFileNotice([&](const QString& text) { notices << text; });
        window.observe(eventOf(TrafficKind::Sent, PollRequest));
        window.publish();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QString error;
        // On Linux each write to /dev/full fails as on a full disk. saveTo() is asked here for the
        // failure and its reason; saveAndTell() below must also open the box and send the notice.
        QVERIFY(!window.saveTo(QStringLiteral("/dev/full"), error));
        QCOMPARE(error, QStringLiteral("No space left on device"));

        QVERIFY(!window.saveAndTell(QStringLiteral("/dev/full")));
        // The box is still there after the call has returned, so nobody had to dismiss it first.
        auto* box = window.findChild<QMessageBox*>(QStringLiteral("monitorSaveFailed"));
        QVERIFY(box);
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QCOMPARE(box->text(), QStringLiteral("the traffic monitor could not save to /dev/full: No "
                                             "space left on device"));
        QCOMPARE(notices, QStringList{box->text()});
        // The panel still takes the technician's clicks.
        QTest::mouseClick(begain, Qt::LeftButton);
        QCOMPARE(clicks, 1);
        box->close();
    }

    // At 1000 polls a second (two frames each) the window keeps the last five seconds.
    void fiftyThousandEventsKeepTheNewestTenThousandRows_data() {
        QTest::addColumn<int>("publishEvery");
        QTest::newRow("published every 200 events") << 200;
        QTest::newRow("never published until the end (a window long hidden)") << 0;
    }
    void fiftyThousandEventsKeepTheNewestTenThousandRows() {
        QFETCH(int, publishEvery);
        constexpr int Events = 50000;
        TrafficMonitorWindow window;
        for (int i = 0; i < Events; ++i) {
            window.observe(eventOf(TrafficKind::Sent, PollRequest, {}, moment(i)));
            // The test for 0 must come first, as it keeps % from dividing by zero. With 200, the
            // last publish() in the loop comes at event 49800, and the 199 events after it wait
            // for the one below.
            if (publishEvery > 0 && i % publishEvery == 0) {
                window.publish();
            }
        }
        window.publish();
        QCOMPARE(rowsShown(window), TrafficRingModel::DefaultCapacity);
        // Events 0 to 39999 have been pushed out: row 0 is event 40000 and row 9999 is event
        // 49999. The 10000 written here has to match DefaultCapacity.
        QCOMPARE(window.model().rowAt(0).time, moment(Events - 10000));
        QCOMPARE(window.model().rowAt(9999).time, moment(Events - 1));
        QCOMPARE(cell(window, 9999, TrafficRingModel::Time),
                 moment(Events - 1).toString("hh:mm:ss.zzz"));
        // Rows pushed out of the table stay counted.
        QCOMPARE(window.count(MonitorVerdict::Sent), std::uint64_t{Events});
    }
};

} // namespace tirno::testing

// Supplies main() with a QApplication for the widgets. The .moc include below must come after the
// class, since a Q_OBJECT class defined in a .cpp file gets its meta-object code that way.
QTEST_MAIN(tirno::testing::TrafficMonitorTests)
#include "traffic_monitor_test.moc"
