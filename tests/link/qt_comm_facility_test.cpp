#include "event_log.h"
#include "fixtures/hex.h"
#include "fixtures/libmodbus_replies.h"
#include "link/line/line_settings.h"
#include "link/line/qt_comm_facility.h"
#include "port_error_names.h"
#include "pseudo_terminal.h"
#include "session/link_settings.h"

#include <QElapsedTimer>
#include <QLockFile>
#include <QProcess>
#include <QtTest>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <grp.h>
#include <memory>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using tirno::CommEvent;
using tirno::InputMode;
using tirno::LineSettings;
using tirno::PortError;
using tirno::QtCommFacility;
using tirno::test::EventLog;
using tirno::test::PseudoTerminal;

// Lets PortError be the type of a test data column, as in openAsUnprivilegedUser_data(). The macro
// must stand outside any namespace.
Q_DECLARE_METATYPE(tirno::PortError)

namespace tirno {

// Readable names in failure messages, found by QTest through argument-dependent lookup.
char* toString(CommEvent event) {
    return QTest::toString(static_cast<int>(event));
}

} // namespace tirno

namespace {

// Bounded waits for bytes to cross the pseudo-terminal and be handled.
constexpr int ArrivalMs = 3000;

// Set only in the child process that repeats an open as an unprivileged user.
constexpr const char* UnprivilegedDeviceVariable = "TIRNO_LINK_TEST_UNPRIVILEGED_DEVICE";

// The poll request for slave 255, as the instrument's documentation prints it.
constexpr const char* PollRequestFor255 = "FF 03 00 14 00 32 91 C5";

QByteArray bytesOf(const std::vector<std::uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

QByteArray hexBytes(const char* hex) {
    return bytesOf(fromHex(hex));
}

// The span does not own the bytes. A temporary, as in spanOf(hexBytes(...)), lives until the end
// of the full expression and so covers the call it is passed to.
std::span<const std::uint8_t> spanOf(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())};
}

// Position i holds i modulo 251, so that a lost, doubled or reordered stretch shows.
QByteArray numberedBytes(int count) {
    QByteArray bytes(count, '\0');
    for (int i = 0; i < count; ++i) {
        // The period of 251 does not line up with blocks of 256: position 256 holds 5 and not 0,
        // and position 600 holds 98. A missing or repeated block of such a size therefore shifts
        // the pattern.
        bytes[i] = static_cast<char>(i % 251);
    }
    return bytes;
}

// Every byte value, the line's control characters (XON, XOFF, CR, LF, NUL) among them.
QByteArray everyByteValue() {
    QByteArray bytes(256, '\0');
    for (int value = 0; value < 256; ++value) {
        bytes[value] = static_cast<char>(value);
    }
    return bytes;
}

// The configuration "Begain" gives the facility before it opens the port.
void configureAsThePanelDoes(QtCommFacility& facility, const QString& device) {
    facility.setCommPort(device);
    facility.setSettings(QStringLiteral("9600,N,8,1"));
    facility.setInputMode(InputMode::Binary);
    facility.setInputLen(tirno::InputLenBytes);
    // Both counts are set while the port may still be closed, so the facility has to accept that
    // without a device.
    facility.setInBufferCount(0);
    facility.setOutBufferCount(0);
    facility.setRThreshold(tirno::ReceiveThresholdBytes);
    facility.setInBufferSize(tirno::InBufferBytes);
    facility.setOutBufferSize(tirno::OutBufferBytes);
}

// CPU time used by the whole process so far. It stands nearly still while the process sleeps,
// which is what peerDisappears() measures.
std::chrono::nanoseconds processCpuTime() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The user id is given up last, because without root the groups could no longer be changed. The
// step cannot be undone, so it is taken in the child process alone.
bool becomeNobody() {
    const passwd* nobody = ::getpwnam("nobody");
    return nobody != nullptr && ::setgroups(0, nullptr) == 0 && ::setgid(nobody->pw_gid) == 0 &&
           ::setuid(nobody->pw_uid) == 0;
}

} // namespace

// Slots ending in _data supply the rows for the slot of the same name. Each test builds its own
// terminal and facility, so no port stays open from one test to the next.
class QtCommFacilityTest : public QObject {
    Q_OBJECT

private slots:
    void lineSettingsRead_data();
    void lineSettingsRead();
    void opensPseudoTerminalCleanly();
    void settingsReachTheLine_data();
    void settingsReachTheLine();
    void settingsRefused_data();
    void settingsRefused();
    void noPortSelected();
    void missingDevice_data();
    void missingDevice();
    void secondOpenerIsTurnedAway();
    void openAsUnprivilegedUser_data();
    void openAsUnprivilegedUser();

    void receiveAtThreshold();
    void inputTakesAtMostInputLen();
    void handlerTakesAndDiscardsInsideOnComm();
    void discardReachesTheDriver();
    void receiveBufferBounded();

    void bytesPassUnchangedBothWays();
    void outputBoundedByOutBufferSize();
    void discardOutput();
    void outputOnClosedPortRefused();

    void peerDisappears();
    void lossFoundInsideCallIsReportedFromEventLoop();
    void reopenBeforeLossReportDropsIt();

private:
    // Opens `facility` on `line` as the panel configures it.
    static void openOn(QtCommFacility& facility, const PseudoTerminal& line);
};

void QtCommFacilityTest::openOn(QtCommFacility& facility, const PseudoTerminal& line) {
    // A failed check in here marks the test as failed but returns from this helper only; the
    // calling test carries on.
    QVERIFY(line.isValid());
    configureAsThePanelDoes(facility, line.slavePath());
    facility.setPortOpen(true);
    QVERIFY2(facility.portOpen(), qPrintable(facility.lastErrorText()));
}

void QtCommFacilityTest::lineSettingsRead_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<qint32>("baudRate");
    QTest::addColumn<QSerialPort::Parity>("parity");
    QTest::addColumn<QSerialPort::DataBits>("dataBits");
    QTest::addColumn<QSerialPort::StopBits>("stopBits");

    // The settings text doubles as the name of the row, so a failure shows the text that was read.
    const auto usable = [](const char* text, qint32 baud, QSerialPort::Parity parity,
                           QSerialPort::DataBits data, QSerialPort::StopBits stop) {
        QTest::newRow(text) << QString::fromLatin1(text) << true << baud << parity << data << stop;
    };
    usable("9600,N,8,1", 9600, QSerialPort::NoParity, QSerialPort::Data8, QSerialPort::OneStop);
    usable("19200,E,7,2", 19200, QSerialPort::EvenParity, QSerialPort::Data7, QSerialPort::TwoStop);
    usable("4800,o,6,1.5", 4800, QSerialPort::OddParity, QSerialPort::Data6,
           QSerialPort::OneAndHalfStop);
    usable("1200,m,5,1", 1200, QSerialPort::MarkParity, QSerialPort::Data5, QSerialPort::OneStop);
    usable("115200,s,8,2", 115200, QSerialPort::SpaceParity, QSerialPort::Data8,
           QSerialPort::TwoStop);
    // Spaces around the fields are ignored, and the lower-case parity letters above count like
    // capitals.
    usable(" 9600 , n , 8 , 1 ", 9600, QSerialPort::NoParity, QSerialPort::Data8,
           QSerialPort::OneStop);
    // Not one of the standard rates QSerialPort names, yet the text must be read.
    usable("250000,N,8,1", 250000, QSerialPort::NoParity, QSerialPort::Data8, QSerialPort::OneStop);

    // Every column needs a value, so the rest are filled with placeholders. The test does not
    // fetch them when `usable` is false.
    const auto unusable = [](const char* text) {
        QTest::newRow(text) << QString::fromLatin1(text) << false << 0 << QSerialPort::NoParity
                            << QSerialPort::Data8 << QSerialPort::OneStop;
    };
    // Among these are a rate too large for 32 bits, signs before the rate, an empty field, too few
    // and too many fields, and "1.0", which is refused although it equals the valid "1" as a
    // number.
    for (const char* text :
         {"abc,N,8,1", "9600,X,8,1", "9600,N,9,1", "9600,N,8,3", "9600,N,8", "9600", "",
          "9600,N,8,1,1", "0,N,8,1", "-9600,N,8,1", "+9600,N,8,1", "99999999999,N,8,1",
          "9600.5,N,8,1", "9600,NO,8,1", "9600,,8,1", "9600,N,4,1", "9600,N,8,1.0", "9600;N;8;1"}) {
        unusable(text);
    }
}

void QtCommFacilityTest::lineSettingsRead() {
    QFETCH(QString, text);
    QFETCH(bool, usable);
    const auto settings = tirno::parseLineSettings(text);
    QCOMPARE(settings.has_value(), usable);
    if (usable) {
        QFETCH(qint32, baudRate);
        QFETCH(QSerialPort::Parity, parity);
        QFETCH(QSerialPort::DataBits, dataBits);
        QFETCH(QSerialPort::StopBits, stopBits);
        // The inner parentheses keep the commas between the braces from splitting the macro's
        // argument.
        QVERIFY(*settings == (LineSettings{baudRate, parity, dataBits, stopBits}));
    }
}

void QtCommFacilityTest::opensPseudoTerminalCleanly() {
    // A pseudo-terminal has no modem-control lines; opening must not depend on them.
    PseudoTerminal line;
    QtCommFacility facility;
    // Attached before the open, so an event raised during the open would be recorded as well.
    EventLog events(facility);
    openOn(facility, line);
    QCOMPARE(facility.device(), line.slavePath());
    QCOMPARE(facility.lastError(), PortError::None);
    QCOMPARE(facility.lastErrorText(), QString());
    QCOMPARE(facility.commEvent(), CommEvent::None);
    // Runs the event loop, giving a report that was merely queued the chance to appear.
    QTest::qWait(100);
    QCOMPARE(events.total(), 0);
    QVERIFY(facility.portOpen());

    // A close asked for by the program raises no event, in contrast to a lost device.
    facility.setPortOpen(false);
    QVERIFY(!facility.portOpen());
    QCOMPARE(events.total(), 0);
}

void QtCommFacilityTest::settingsReachTheLine_data() {
    // A pseudo-terminal keeps the speed, the stop bits and the kind of parity, but always
    // reads back 8 data bits with parity generation off; those two are checked where the
    // text is read.
    QTest::addColumn<QString>("text");
    QTest::addColumn<speed_t>("speed");
    QTest::addColumn<bool>("oddOrMark");
    QTest::addColumn<bool>("stickParity");
    QTest::addColumn<bool>("twoStopBits");

    QTest::newRow("9600,N,8,1") << QStringLiteral("9600,N,8,1") << speed_t{B9600} << false << false
                                << false;
    QTest::newRow("19200,o,8,2") << QStringLiteral("19200,o,8,2") << speed_t{B19200} << true
                                 << false << true;
    // Stick parity with PARODD set is mark and without it is space. This row therefore expects
    // false and true, and the mark row below expects true and true.
    QTest::newRow("38400,S,8,2") << QStringLiteral("38400,S,8,2") << speed_t{B38400} << false
                                 << true << true;
    // Linux has no 1.5 stop bits; QSerialPort sends one.
    QTest::newRow("115200,M,5,1.5")
        << QStringLiteral("115200,M,5,1.5") << speed_t{B115200} << true << true << false;
}

void QtCommFacilityTest::settingsReachTheLine() {
    QFETCH(QString, text);
    QFETCH(speed_t, speed);
    QFETCH(bool, oddOrMark);
    QFETCH(bool, stickParity);
    QFETCH(bool, twoStopBits);

    PseudoTerminal line;
    QVERIFY(line.isValid());
    // Flow control left on by an earlier program must not survive the open.
    termios before = line.slaveTermios();
    before.c_cflag |= CRTSCTS;
    before.c_iflag |= IXON | IXOFF;
    // Set through the test's own slave descriptor. The settings belong to the terminal and not to
    // one descriptor, so the facility meets them when it opens the device.
    QCOMPARE(::tcsetattr(line.slaveDescriptor(), TCSANOW, &before), 0);

    QtCommFacility facility;
    configureAsThePanelDoes(facility, line.slavePath());
    // Replaces the 9600,N,8,1 that the helper has just set; it has to come before the open.
    facility.setSettings(text);
    facility.setPortOpen(true);
    QVERIFY2(facility.portOpen(), qPrintable(facility.lastErrorText()));
    QCOMPARE(facility.lastError(), PortError::None);

    // Read back from the terminal itself, so the checks rest on what the driver holds and not on
    // what the facility remembers.
    const termios after = line.slaveTermios();
    QCOMPARE(::cfgetospeed(&after), speed);
    QCOMPARE(::cfgetispeed(&after), speed);
    QCOMPARE((after.c_cflag & PARODD) != 0, oddOrMark);
    QCOMPARE((after.c_cflag & CMSPAR) != 0, stickParity);
    QCOMPARE((after.c_cflag & CSTOPB) != 0, twoStopBits);
    QCOMPARE(after.c_cflag & CRTSCTS, tcflag_t{0});
    QCOMPARE(after.c_iflag & (IXON | IXOFF), tcflag_t{0});
    // With line editing on, bytes would wait for a line end; with echo on, the instrument would
    // get its own replies back.
    QCOMPARE(after.c_lflag & (ICANON | ECHO), tcflag_t{0});
}

void QtCommFacilityTest::settingsRefused_data() {
    QTest::addColumn<QString>("text");
    // The system's words for the refusal, when the device itself refused; empty when the
    // text was refused before the device was touched.
    QTest::addColumn<QString>("reason");
    // Texts that cannot be read as settings. Their empty reason tells the test to ask for some
    // error text without fixing its wording.
    for (const char* text :
         {"abc,N,8,1", "9600,X,8,1", "9600,N,9,1", "9600,N,8,3", "9600,N,8", "9600,N", ""}) {
        QTest::newRow(text) << QString::fromLatin1(text) << QString();
    }
    // A pseudo-terminal keeps neither parity generation nor 6 or 7 data bits, and the C
    // library reports the setting it silently dropped as EINVAL.
    const QString invalid = QString::fromLocal8Bit(std::strerror(EINVAL));
    QTest::newRow("even parity") << QStringLiteral("9600,E,8,1") << invalid;
    QTest::newRow("7 data bits") << QStringLiteral("9600,N,7,1") << invalid;
}

void QtCommFacilityTest::settingsRefused() {
    QFETCH(QString, text);
    QFETCH(QString, reason);
    PseudoTerminal line;
    QVERIFY(line.isValid());
    QtCommFacility facility;
    EventLog events(facility);
    configureAsThePanelDoes(facility, line.slavePath());
    facility.setSettings(text);
    facility.setPortOpen(true);
    QVERIFY(!facility.portOpen());
    QCOMPARE(facility.lastError(), PortError::SettingsRefused);
    if (reason.isEmpty()) {
        QVERIFY(!facility.lastErrorText().isEmpty());
    } else {
        QCOMPARE(facility.lastErrorText(), reason);
    }
    // After a refused open the port counts as closed, so output is refused too.
    QVERIFY(!facility.output(spanOf(hexBytes(PollRequestFor255))));
    QCOMPARE(events.total(), 0);

    // The refusal holds nothing: the device is free for the next open.
    QtCommFacility next;
    // The refused facility still exists here. If it had kept a descriptor or a lock file, this
    // open would fail.
    openOn(next, line);
}

void QtCommFacilityTest::noPortSelected() {
    // A facility that was given no name at all and one given an empty name must end with the same
    // error.
    QtCommFacility neverSet;
    neverSet.setPortOpen(true);
    QVERIFY(!neverSet.portOpen());
    QCOMPARE(neverSet.lastError(), PortError::NoPortSelected);

    QtCommFacility emptyName;
    configureAsThePanelDoes(emptyName, QString());
    emptyName.setPortOpen(true);
    QVERIFY(!emptyName.portOpen());
    QCOMPARE(emptyName.lastError(), PortError::NoPortSelected);
}

void QtCommFacilityTest::missingDevice_data() {
    QTest::addColumn<bool>("nameLocked");
    QTest::newRow("nobody else tries the name") << false;
    // QSerialPort takes its lock file before it looks for the device.
    QTest::newRow("another program tries the same name") << true;
}

void QtCommFacilityTest::missingDevice() {
    QFETCH(bool, nameLocked);
    // The process id keeps runs at the same time from using each other's lock file.
    const QString name = QStringLiteral("tirno-test-no-such-device-%1").arg(::getpid());
    const QString device = QStringLiteral("/dev/") + name;
    // The name has no '/' after /dev/, so it goes into the lock file's name unchanged.
    QLockFile lock(QStringLiteral("/var/lock/LCK..") + name);
    // The lock is tried in the locked row alone, without waiting. It is held until the end of the
    // test, so the open below meets it.
    if (nameLocked && !lock.tryLock(0)) {
        QSKIP("cannot take a lock file in /var/lock, where QSerialPort looks first");
    }

    QtCommFacility facility;
    configureAsThePanelDoes(facility, device);
    facility.setPortOpen(true);
    QVERIFY(!facility.portOpen());
    QCOMPARE(facility.lastError(), PortError::NoDevice);
    // Both rows expect the same words: a missing device is reported as missing even when its lock
    // file is held.
    QCOMPARE(facility.lastErrorText(), QString::fromLocal8Bit(std::strerror(ENOENT)));
    QCOMPARE(facility.device(), device);
}

void QtCommFacilityTest::secondOpenerIsTurnedAway() {
    PseudoTerminal line;
    QtCommFacility first;
    // `first` stays open through the refusal below, so both facilities want the line at the same
    // time.
    openOn(first, line);

    QtCommFacility second;
    configureAsThePanelDoes(second, line.slavePath());
    second.setPortOpen(true);
    QVERIFY(!second.portOpen());
    QCOMPARE(second.lastError(), PortError::Busy);
    QVERIFY(!second.lastErrorText().isEmpty());

    // The first keeps the line...
    EventLog events(first);
    // The reply is exactly as long as the receive threshold, so a working port reports it with one
    // Receive event.
    QVERIFY(line.sendFromInstrument(hexBytes(fixtures::ReplyA)));
    QTRY_COMPARE_WITH_TIMEOUT(events.count(CommEvent::Receive), 1, ArrivalMs);
    QVERIFY(first.portOpen());

    // ...until it lets go.
    first.setPortOpen(false);
    // The refused facility is not configured again: its settings must have outlived the failed
    // open.
    second.setPortOpen(true);
    QVERIFY2(second.portOpen(), qPrintable(second.lastErrorText()));
}

void QtCommFacilityTest::openAsUnprivilegedUser_data() {
    QTest::addColumn<bool>("heldExclusively");
    QTest::addColumn<PortError>("expected");
    QTest::newRow("file modes deny") << false << PortError::PermissionDenied;
    // As a terminal program holds a port: exclusive mode, no lock file.
    QTest::newRow("held exclusively") << true << PortError::Busy;
}

// As an ordinary user the refusal is checked directly. As root the test prepares the terminal,
// then starts itself again for the current row, and the child, recognised by its environment
// variable, drops root and checks the refusal.
void QtCommFacilityTest::openAsUnprivilegedUser() {
    QFETCH(bool, heldExclusively);
    QFETCH(PortError, expected);

    const auto expectRefused = [&](const QString& device) {
        QtCommFacility facility;
        configureAsThePanelDoes(facility, device);
        facility.setPortOpen(true);
        QVERIFY(!facility.portOpen());
        QCOMPARE(facility.lastError(), expected);
        QVERIFY(!facility.lastErrorText().isEmpty());
    };

    // Set in the child alone. The child must use the parent's terminal, so it returns before it
    // would create one of its own.
    const QByteArray childDevice = qgetenv(UnprivilegedDeviceVariable);
    if (!childDevice.isEmpty()) {
        // Has to come before the open, which root would be granted.
        QVERIFY2(becomeNobody(), std::strerror(errno));
        expectRefused(QString::fromLocal8Bit(childDevice));
        return;
    }

    PseudoTerminal line;
    QVERIFY(line.isValid());
    const QByteArray path = QFile::encodeName(line.slavePath());
    if (heldExclusively) {
        // With the file modes open to everyone, exclusive mode is what remains to refuse the open,
        // so the error must be Busy and not PermissionDenied.
        QCOMPARE(::chmod(path.constData(), 0666), 0);
        // Exclusive mode belongs to the terminal and lasts while it is open. Later opens without
        // privileges fail with EBUSY, although this descriptor goes on working.
        QCOMPARE(::ioctl(line.slaveDescriptor(), TIOCEXCL), 0);
    } else {
        // Mode 0 denies the owner as well, so the row also works when the test does not run as
        // root.
        QCOMPARE(::chmod(path.constData(), 0), 0);
    }

    if (::geteuid() != 0) {
        expectRefused(line.slavePath());
        return;
    }
    // Root passes file modes and exclusive mode alike, so a child process repeats this case
    // as user nobody.
    if (::getpwnam("nobody") == nullptr) {
        QSKIP("running as root and there is no user nobody to repeat the open as");
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(UnprivilegedDeviceVariable), line.slavePath());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The form "function:row" limits the child to the row being tested, for example
    // "openAsUnprivilegedUser:held exclusively". `line` stays alive meanwhile and keeps the device
    // in place.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("openAsUnprivilegedUser:%1")
                     .arg(QString::fromLatin1(QTest::currentDataTag()))});
    // A child that does not finish is killed and waited for, so it has ended before its QProcess
    // is destroyed.
    if (!child.waitForFinished(30000)) {
        child.kill();
        child.waitForFinished(5000);
        QFAIL("the unprivileged child did not finish");
    }
    const QByteArray report = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             report.constData());
    // The exit code is also 0 when a test was skipped, so the report must show that the case ran
    // and passed.
    QVERIFY2(report.contains("PASS   : QtCommFacilityTest::openAsUnprivilegedUser"),
             report.constData());
}

void QtCommFacilityTest::receiveAtThreshold() {
    PseudoTerminal line;
    QtCommFacility facility;
    openOn(facility, line);
    EventLog events(facility);
    const QByteArray reply = hexBytes(fixtures::ReplyA);
    // The steps below count on this: 104 bytes are one short of the threshold and the last byte
    // reaches it.
    QCOMPARE(reply.size(), tirno::ReceiveThresholdBytes);

    QVERIFY(line.sendFromInstrument(reply.left(104)));
    QTRY_COMPARE_WITH_TIMEOUT(facility.inBufferCount(), 104, ArrivalMs);
    // Bytes below the threshold are counted as waiting but raise no event.
    QCOMPARE(events.total(), 0);

    QVERIFY(line.sendFromInstrument(reply.right(1)));
    QTRY_COMPARE_WITH_TIMEOUT(events.total(), 1, ArrivalMs);
    QCOMPARE(events.seen[0].kind, CommEvent::Receive);
    QCOMPARE(events.seen[0].waiting, 105);
    // The event's kind can be read while it is being reported; afterwards it is None again.
    QCOMPARE(facility.commEvent(), CommEvent::None);

    // The handler left the bytes waiting, so the next arrival reports them again.
    QVERIFY(line.sendFromInstrument(QByteArray(1, '\x5A')));
    QTRY_COMPARE_WITH_TIMEOUT(events.total(), 2, ArrivalMs);
    QCOMPARE(events.seen[1].kind, CommEvent::Receive);
    QCOMPARE(events.seen[1].waiting, 106);
    // All 106 bytes come out in one call, since they are fewer than the 200 that a call takes.
    QCOMPARE(bytesOf(facility.input()), reply + '\x5A');
}

void QtCommFacilityTest::inputTakesAtMostInputLen() {
    PseudoTerminal line;
    QtCommFacility facility;
    openOn(facility, line);
    const QByteArray sent = numberedBytes(300);

    QVERIFY(line.sendFromInstrument(sent));
    QTRY_COMPARE_WITH_TIMEOUT(facility.inBufferCount(), 300, ArrivalMs);
    // 300 bytes waiting: the first call takes 200 and leaves 100, the second takes those 100, and
    // the third finds nothing and returns an empty result.
    QCOMPARE(bytesOf(facility.input()), sent.left(200));
    QCOMPARE(facility.inBufferCount(), 100);
    QCOMPARE(bytesOf(facility.input()), sent.mid(200));
    QCOMPARE(facility.inBufferCount(), 0);
    QVERIFY(facility.input().empty());

    // A length of 0 lifts the limit, so one call returns all 300 bytes.
    facility.setInputLen(0);
    QVERIFY(line.sendFromInstrument(sent));
    QTRY_COMPARE_WITH_TIMEOUT(facility.inBufferCount(), 300, ArrivalMs);
    QCOMPARE(bytesOf(facility.input()), sent);
}

void QtCommFacilityTest::handlerTakesAndDiscardsInsideOnComm() {
    // What the panel's OnComm handler does: take the input, then empty the buffer.
    PseudoTerminal line;
    QtCommFacility facility;
    openOn(facility, line);
    QList<QByteArray> taken;
    // Reads commEvent() and so depends on running while the event is being reported. It calls back
    // into the facility from there, which input() and the discard must both allow.
    EventLog events(facility, [&] {
        if (facility.commEvent() == CommEvent::Receive) {
            taken.append(bytesOf(facility.input()));
        }
        facility.setInBufferCount(0);
    });

    const QByteArray replyA = hexBytes(fixtures::ReplyA);
    const QByteArray replyB = hexBytes(fixtures::ReplyB);
    QVERIFY(line.sendFromInstrument(replyA));
    QTRY_COMPARE_WITH_TIMEOUT(taken.size(), 1, ArrivalMs);
    QCOMPARE(taken[0], replyA);
    QCOMPARE(facility.inBufferCount(), 0);

    QVERIFY(line.sendFromInstrument(replyB));
    QTRY_COMPARE_WITH_TIMEOUT(taken.size(), 2, ArrivalMs);
    QCOMPARE(taken[1], replyB);
    // One event for each reply: taking and discarding inside the handler raised no further ones.
    QCOMPARE(events.total(), 2);
    QVERIFY(facility.portOpen());
}

void QtCommFacilityTest::discardReachesTheDriver() {
    PseudoTerminal line;
    QtCommFacility facility;
    openOn(facility, line);
    EventLog events(facility);

    // 50 bytes stay below the threshold, so no event is due and the count of 0 further down still
    // holds.
    QVERIFY(line.sendFromInstrument(numberedBytes(50)));
    QTRY_COMPARE_WITH_TIMEOUT(facility.inBufferCount(), 50, ArrivalMs);
    facility.setInBufferCount(0);
    QCOMPARE(facility.inBufferCount(), 0);
    QVERIFY(facility.input().empty());

    // Bytes that reached the driver but not yet the facility go as well. The event loop
    // does not run until they have been discarded.
    QVERIFY(line.sendFromInstrument(numberedBytes(60)));
    // A wait that ran the event loop would let the facility read the bytes, and the discard would
    // then not be tested on the driver's queue.
    QVERIFY(line.waitUntilHeldForSlave(60, ArrivalMs));
    facility.setInBufferCount(0);
    QCOMPARE(line.heldForSlave(), 0);
    // Now the event loop runs, so a read left over from before the discard would show up in the
    // buffer.
    QTest::qWait(200);
    QCOMPARE(facility.inBufferCount(), 0);
    QCOMPARE(events.total(), 0);

    // What arrives afterwards waits at the head of the buffer.
    QVERIFY(line.sendFromInstrument(QByteArrayLiteral("AB")));
    QTRY_COMPARE_WITH_TIMEOUT(facility.inBufferCount(), 2, ArrivalMs);
    QCOMPARE(bytesOf(facility.input()), QByteArrayLiteral("AB"));
}

void QtCommFacilityTest::receiveBufferBounded() {
    PseudoTerminal line;
    QtCommFacility facility;
    openOn(facility, line);
    EventLog events(facility);
    const QByteArray flood = numberedBytes(3000);

    QVERIFY(line.sendFromInstrument(flood));
    // All three must hold: the overflow was reported, the buffer is full, and the driver's queue
    // is empty. The last shows that the surplus was read and dropped and is not still on its way.
    QTRY_VERIFY_WITH_TIMEOUT(events.count(CommEvent::ReceiveOverflow) >= 1 &&
                                 facility.inBufferCount() == tirno::InBufferBytes &&
                                 line.heldForSlave() == 0,
                             ArrivalMs);
    QTest::qWait(200);
    for (const EventLog::Seen& event : events.seen) {
        // The number waiting must not pass the buffer size, not even for a moment during an event.
        QVERIFY(event.waiting <= tirno::InBufferBytes);
    }
    QVERIFY(events.count(CommEvent::Receive) >= 1);
    QCOMPARE(facility.inBufferCount(), tirno::InBufferBytes);
    // The oldest bytes stay; what came after the buffer was full was dropped.
    facility.setInputLen(0);
    QCOMPARE(bytesOf(facility.input()), flood.left(tirno::InBufferBytes));

    // Once emptied, the buffer takes a reply again.
    const int receivedBefore = events.count(CommEvent::Receive);
    QVERIFY(line.sendFromInstrument(hexBytes(fixtures::ReplyB)));
    QTRY_COMPARE_WITH_TIMEOUT(events.count(CommEvent::Receive), receivedBefore + 1, ArrivalMs);
    QCOMPARE(bytesOf(facility.input()), hexBytes(fixtures::ReplyB));
}

void QtCommFacilityTest::bytesPassUnchangedBothWays() {
    PseudoTerminal line;
    QtCommFacility facility;
    openOn(facility, line);
    const QByteArray request = hexBytes(PollRequestFor255);
    const QByteArray everyByte = everyByteValue();

    QVERIFY(facility.output(spanOf(request)));
    QVERIFY(facility.output(spanOf(everyByte)));
    // Asks for one byte more than the 8 + 256 expected, so the call waits out its 500 ms and a
    // stray extra byte would be seen.
    QCOMPARE(line.receiveAtInstrument(request.size() + everyByte.size() + 1, 500),
             request + everyByte);

    // 256 bytes are more than the 200 one call would otherwise take.
    facility.setInputLen(0);
    QVERIFY(line.sendFromInstrument(everyByte));
    QTRY_COMPARE_WITH_TIMEOUT(facility.inBufferCount(), 256, ArrivalMs);
    QCOMPARE(bytesOf(facility.input()), everyByte);
}

void QtCommFacilityTest::outputBoundedByOutBufferSize() {
    // QSerialPort hands queued bytes to the driver from the event loop, so outputs made
    // back to back add up in the transmit buffer.
    PseudoTerminal line;
    QtCommFacility facility;
    openOn(facility, line);
    EventLog events(facility);
    const QByteArray first = numberedBytes(600);
    const QByteArray tooMany = QByteArray(600, '\x55');
    // Fills the transmit buffer to the last byte: 600 are queued already and this is the rest.
    const QByteArray fill = QByteArray(tirno::OutBufferBytes - 600, '\x33');

    QVERIFY(facility.output(spanOf(first)));
    // Refused as a whole: 600 more would pass the limit, and none of these bytes may appear among
    // those received below.
    QVERIFY(!facility.output(spanOf(tooMany)));
    QCOMPARE(facility.lastError(), PortError::Other);
    // No event loop has run since the first output, so its 600 bytes still count. Reaching the
    // limit exactly is allowed.
    QVERIFY(facility.output(spanOf(fill)));
    // Runs the event loop, which empties the transmit buffer. One byte more than expected is asked
    // for, so that anything extra is caught.
    QCOMPARE(line.receiveAtInstrument(tirno::OutBufferBytes + 1, 500), first + fill);

    // Sent bytes no longer count.
    QVERIFY(facility.output(spanOf(tooMany)));
    QCOMPARE(line.receiveAtInstrument(tooMany.size(), ArrivalMs), tooMany);
    QCOMPARE(events.total(), 0);
}

void QtCommFacilityTest::discardOutput() {
    PseudoTerminal line;
    QtCommFacility facility;
    openOn(facility, line);
    const QByteArray request = hexBytes(PollRequestFor255);

    QVERIFY(facility.output(spanOf(numberedBytes(600))));
    // The 600 bytes are still queued in the facility, since the event loop has not run, and must
    // be dropped before they reach the line.
    facility.setOutBufferCount(0);
    QVERIFY(facility.output(spanOf(request)));
    // Just the 8 bytes of the request may arrive. Asking for 9 keeps the wait going long enough to
    // catch leftovers of the discarded output.
    QCOMPARE(line.receiveAtInstrument(request.size() + 1, 500), request);
}

void QtCommFacilityTest::outputOnClosedPortRefused() {
    PseudoTerminal line;
    QtCommFacility facility;
    EventLog events(facility);
    configureAsThePanelDoes(facility, line.slavePath());
    // First a port that was configured but not opened; further down, one that was opened and
    // closed again. Both must refuse.
    QVERIFY(!facility.output(spanOf(hexBytes(PollRequestFor255))));
    QCOMPARE(facility.lastError(), PortError::Other);
    QVERIFY(!facility.lastErrorText().isEmpty());

    facility.setPortOpen(true);
    facility.setPortOpen(false);
    QVERIFY(!facility.output(spanOf(hexBytes(PollRequestFor255))));
    // Refused bytes must not be kept and sent later either.
    QCOMPARE(line.receiveAtInstrument(1, 200), QByteArray());
    QCOMPARE(events.total(), 0);
}

void QtCommFacilityTest::peerDisappears() {
    // Held by pointer so that the terminal can be destroyed in the middle of the test, before its
    // replacement is created.
    auto line = std::make_unique<PseudoTerminal>();
    QtCommFacility facility;
    openOn(facility, *line);
    EventLog events(facility);

    // Closing the master hangs up the slave. No call is made on the facility, so it has to notice
    // the loss from the event loop.
    line->closeInstrumentEnd();
    QTRY_VERIFY_WITH_TIMEOUT(!facility.portOpen(), 2000);
    QTRY_COMPARE_WITH_TIMEOUT(events.total(), 1, 2000);
    QCOMPARE(events.seen[0].kind, CommEvent::PortLost);
    // By the time the loss is reported the port already counts as closed, so a handler can rely on
    // that.
    QVERIFY(!events.seen[0].portOpen);
    QCOMPARE(facility.commEvent(), CommEvent::None);
    QCOMPARE(facility.lastError(), PortError::Other);
    QVERIFY(!facility.lastErrorText().isEmpty());

    // Nothing follows, and the process falls idle.
    const auto cpuBefore = processCpuTime();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(1000);
    const auto cpuUsed = processCpuTime() - cpuBefore;
    const auto wallPassed = std::chrono::milliseconds(wall.elapsed());
    QCOMPARE(events.total(), 1);
    // The limit is a twentieth of the time passed: for a wait of 1000 ms the process may use less
    // than 50 ms of CPU.
    QVERIFY2(
        cpuUsed * 20 < wallPassed,
        qPrintable(QStringLiteral("%1 ms of CPU in %2 ms")
                       .arg(std::chrono::duration_cast<std::chrono::milliseconds>(cpuUsed).count())
                       .arg(wallPassed.count())));
    QVERIFY(!facility.output(spanOf(hexBytes(PollRequestFor255))));

    // The device comes back (as a new pseudo-terminal) and opens as before.
    line.reset();
    PseudoTerminal fresh;
    QVERIFY(fresh.isValid());
    // Just the name changes. The other settings have to survive the loss, as the reply below is
    // again expected to raise one Receive event.
    facility.setCommPort(fresh.slavePath());
    facility.setPortOpen(true);
    QVERIFY2(facility.portOpen(), qPrintable(facility.lastErrorText()));
    QCOMPARE(facility.lastError(), PortError::None);
    QVERIFY(fresh.sendFromInstrument(hexBytes(fixtures::ReplyA)));
    // Counts Receive events alone, because the log still holds the PortLost event from before.
    QTRY_COMPARE_WITH_TIMEOUT(events.count(CommEvent::Receive), 1, ArrivalMs);
    QCOMPARE(bytesOf(facility.input()), hexBytes(fixtures::ReplyA));
    QVERIFY(facility.output(spanOf(hexBytes(PollRequestFor255))));
    QCOMPARE(fresh.receiveAtInstrument(8, ArrivalMs), hexBytes(PollRequestFor255));
}

void QtCommFacilityTest::lossFoundInsideCallIsReportedFromEventLoop() {
    // Emptying the receive buffer of a hung-up device fails at once, inside the call.
    PseudoTerminal line;
    QtCommFacility facility;
    openOn(facility, line);
    EventLog events(facility);

    line.closeInstrumentEnd();
    // The event loop has not run since the hang-up, so this call is the first to find the loss. It
    // closes the port itself but leaves the report for later.
    facility.setInBufferCount(0);
    QVERIFY(!facility.portOpen());
    // No handler may run from inside the call, where the caller would not expect it.
    QCOMPARE(events.total(), 0);

    QTRY_COMPARE_WITH_TIMEOUT(events.total(), 1, 2000);
    QCOMPARE(events.seen[0].kind, CommEvent::PortLost);
    // Waits on to show that the loss is not reported a second time.
    QTest::qWait(300);
    QCOMPARE(events.total(), 1);
}

void QtCommFacilityTest::reopenBeforeLossReportDropsIt() {
    // A report of a closed port must not reach a handler after the port was opened again.
    PseudoTerminal line;
    QtCommFacility facility;
    openOn(facility, line);
    EventLog events(facility);

    line.closeInstrumentEnd();
    facility.setInBufferCount(0);
    QVERIFY(!facility.portOpen());
    // `line` still exists and keeps its slave open, so the new terminal has a different path.
    PseudoTerminal fresh;
    // Opens again before the event loop has run, while the report of the loss is still
    // outstanding.
    openOn(facility, fresh);
    // Gives an outstanding report time to be delivered; it must have been dropped by the new open.
    QTest::qWait(300);
    QCOMPARE(events.total(), 0);
    QVERIFY(facility.portOpen());
}

// Supplies the event loop without a display. The child started by openAsUnprivilegedUser() enters
// here too and picks its row from the command line.
QTEST_GUILESS_MAIN(QtCommFacilityTest)
#include "qt_comm_facility_test.moc"
