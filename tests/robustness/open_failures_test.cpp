// Opens that fail: a missing device, one the user may not open, one another program holds,
// line settings the facility or the device refuses, Port text that names nothing. Each must
// give exactly one clear message, leave the port closed and the timer as it was, and leave
// the panel able to open a good device right afterwards.

#include "simulated_instrument.h"
#include "watched_panel.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tirno::robustness {
namespace {

constexpr int WaitMs = 10000;

// Set only in the child that repeats the permission case as user nobody.
constexpr const char* ForbiddenDeviceVariable = "TIRNO_ROBUSTNESS_FORBIDDEN_DEVICE";
constexpr const char* GoodDeviceVariable = "TIRNO_ROBUSTNESS_GOOD_DEVICE";

// The texts the technician reads first, by the kind of failure.
const QString NoSuchDevice = QStringLiteral("串口不存在");
const QString NoPermission = QStringLiteral("没有权限打开串口");
const QString InUse = QStringLiteral("串口被占用");
const QString BadSettings = QStringLiteral("串口参数无效");
const QString NothingSelected = QStringLiteral("没有选择串口");
const QString NotASerialPort = QStringLiteral("不是串口");

void typeInto(QComboBox* box, const QString& text) {
    box->lineEdit()->clear();
    QTest::keyClicks(box->lineEdit(), text);
}

// Clicks "Begain" on a device that cannot be opened and checks that exactly one message
// containing `expected` came and nothing else changed.
void expectRefusedOpen(WatchedPanel& panel, const QString& expected) {
    panel.begain();
    const QStringList& messages = panel.live().messages.messages;
    ASSERT_EQ(messages.size(), 1) << messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(messages[0].contains(expected)) << messages[0].toStdString();
    EXPECT_FALSE(panel.live().comm.portOpen());
    EXPECT_FALSE(panel.live().window.pollTimer().isActive());
    EXPECT_EQ(panel.outCount(), 0);
    EXPECT_TRUE(panel.trace().sent().empty());
}

// After a refusal, "Begain" on a good device opens it and polls; no further message.
void expectGoodOpenAfterwards(WatchedPanel& panel) {
    panel.begain();
    ASSERT_TRUE(panel.live().comm.portOpen())
        << panel.live().messages.messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(panel.waitForInCount(1, WaitMs));
    EXPECT_TRUE(panel.live().window.pollTimer().isActive());
    EXPECT_EQ(panel.live().messages.messages.size(), 1);
    EXPECT_FALSE(panel.firstDisagreement()) << *panel.firstDisagreement();
}

struct RefusalCase {
    const char* name;
    // Spoils the panel's link configuration; `repair` puts it right again.
    std::function<void(const PanelControls&)> spoil;
    std::function<void(const PanelControls&)> repair;
    QString expected;
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& c) {
    return out << c.name;
}

RefusalCase portText(const char* name, const QString& text, const QString& expected) {
    return {name, [text](const PanelControls& c) { typeInto(c.Combo1, text); },
            [](const PanelControls& c) { c.Combo1->setEditText(QStringLiteral("COM1")); },
            expected};
}

// `startUp` is the box's selection at start-up, which the repair puts back.
RefusalCase settingsText(const char* name, QComboBox* PanelControls::*box, const QString& text,
                         const QString& startUp) {
    return {name, [box, text](const PanelControls& c) { typeInto(c.*box, text); },
            [box, startUp](const PanelControls& c) { (c.*box)->setEditText(startUp); },
            BadSettings};
}

class RefusedConfiguration : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusedConfiguration, OneMessagePortClosedPanelStillOpensAGoodDevice) {
    const RefusalCase& refusal = GetParam();
    SimulatedInstrument sim;
    WatchedPanel panel(sim.device());
    refusal.spoil(panel.c());
    expectRefusedOpen(panel, refusal.expected);
    EXPECT_TRUE(sim.traffic().requests.empty());
    refusal.repair(panel.c());
    expectGoodOpenAfterwards(panel);
}

INSTANTIATE_TEST_SUITE_P(
    Configurations, RefusedConfiguration,
    ::testing::Values(
        portText("missing_device", QStringLiteral("/dev/tirno-no-such-device-%1").arg(::getpid()),
                 NoSuchDevice),
        portText("port_text_empty", QString(), NothingSelected),
        portText("port_text_blanks", QStringLiteral("   "), NothingSelected),
        portText("port_text_COM9", QStringLiteral("COM9"), NoSuchDevice),
        portText("port_text_lower_case_com1", QStringLiteral("com1"), NoSuchDevice),
        // Names of things that are no serial device, said as such rather than by the
        // system's "Inappropriate ioctl for device".
        portText("port_text_dev_null", QStringLiteral("/dev/null"),
                 NotASerialPort + QStringLiteral(": /dev/null\n(/dev/null is not a serial port: "
                                                 "it is a device without line settings.")),
        portText("port_text_dev_null_bare", QStringLiteral("null"),
                 QStringLiteral("(/dev/null is not a serial port")),
        portText("port_text_directory", QStringLiteral("/tmp"),
                 NotASerialPort + QStringLiteral(": /tmp\n(/tmp is not a serial port: it is a "
                                                 "directory.")),

        // Too long for any device name; QSerialPort cannot even name its lock file after it.
        portText("port_text_name_too_long",
                 QStringLiteral("/dev/") + QString(300, QLatin1Char('x')), NoSuchDevice),
        settingsText("baud_abc", &PanelControls::Combo2, QStringLiteral("abc"),
                     QStringLiteral("9600")),
        settingsText("baud_empty", &PanelControls::Combo2, QString(), QStringLiteral("9600")),
        settingsText("baud_negative", &PanelControls::Combo2, QStringLiteral("-9600"),
                     QStringLiteral("9600")),
        settingsText("baud_beyond_int", &PanelControls::Combo2, QStringLiteral("99999999999"),
                     QStringLiteral("9600")),
        settingsText("parity_X", &PanelControls::Combo3, QStringLiteral("X"), QStringLiteral("N")),
        // A pseudo-terminal refuses parity generation and 7 data bits.
        settingsText("parity_E_refused_by_device", &PanelControls::Combo3, QStringLiteral("E"),
                     QStringLiteral("N")),
        settingsText("data_bits_7_refused_by_device", &PanelControls::Combo4, QStringLiteral("7"),
                     QStringLiteral("8")),
        settingsText("data_bits_9", &PanelControls::Combo4, QStringLiteral("9"),
                     QStringLiteral("8")),
        settingsText("stop_bits_3", &PanelControls::Combo5, QStringLiteral("3"),
                     QStringLiteral("1"))),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// Another program with the device open, as a second serial program would hold it.
class PortHolder {
public:
    explicit PortHolder(const QString& device) {
        process_.start(QStringLiteral(TIRNO_PORT_HOLDER_PROGRAM), {device});
        while (!process_.canReadLine() && process_.waitForReadyRead(WaitMs)) {
        }
        held_ = process_.readLine().trimmed() == "held";
    }
    ~PortHolder() { release(); }
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;

    bool held() const { return held_; }
    qint64 pid() const { return process_.processId(); }
    void release() {
        if (process_.state() == QProcess::NotRunning) {
            return;
        }
        process_.closeWriteChannel();
        if (!process_.waitForFinished(WaitMs)) {
            process_.kill();
            process_.waitForFinished(WaitMs);
        }
    }

private:
    QProcess process_;
    bool held_ = false;
};

TEST(RefusedDevice, DeviceHeldByAnotherProgram) {
    SimulatedInstrument sim;
    WatchedPanel panel(sim.device());
    PortHolder holder(sim.device());
    ASSERT_TRUE(holder.held());
    expectRefusedOpen(panel, InUse);
    const QString message = panel.live().messages.messages.value(0);
    EXPECT_TRUE(message.contains(sim.device()));
    // The holder is named; the technician is not sent after a permission already held.
    EXPECT_TRUE(message.contains(QStringLiteral("held by process %1").arg(holder.pid())))
        << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("Permission"))) << message.toStdString();
    holder.release();
    expectGoodOpenAfterwards(panel);
}

// A file typed into the Port box, as a slip of the technician's might name one.
TEST(RefusedDevice, ARegularFileIsNoSerialPort) {
    SimulatedInstrument sim;
    WatchedPanel panel(sim.device());
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("readings.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    typeInto(panel.c().Combo1, path);
    expectRefusedOpen(panel, NotASerialPort + QStringLiteral(": %1\n(%1 is not a serial port: it "
                                                             "is a regular file.")
                                                  .arg(path));
    panel.c().Combo1->setEditText(QStringLiteral("COM1"));
    expectGoodOpenAfterwards(panel);
}

bool becomeNobody() {
    const passwd* nobody = ::getpwnam("nobody");
    // Changing the user clears the dumpable flag, which the leak checker of the sanitizer
    // build needs to inspect this process at exit.
    return nobody != nullptr && ::setgroups(0, nullptr) == 0 && ::setgid(nobody->pw_gid) == 0 &&
           ::setuid(nobody->pw_uid) == 0 && ::prctl(PR_SET_DUMPABLE, 1) == 0;
}

// The permission case proper: the forbidden device refused, then a good one typed into the
// Port box opens.
void expectForbiddenThenGood(const QString& forbidden, const QString& good) {
    WatchedPanel panel(forbidden);
    expectRefusedOpen(panel, NoPermission);
    EXPECT_TRUE(panel.live().messages.messages.value(0).contains(QStringLiteral("dialout")))
        << "the message says how to get the permission";
    typeInto(panel.c().Combo1, good);
    expectGoodOpenAfterwards(panel);
}

bool chmodDevice(const QString& device, mode_t mode) {
    return ::chmod(QFile::encodeName(device).constData(), mode) == 0;
}

TEST(RefusedDevice, DeviceTheUserMayNotOpen) {
    const QByteArray childForbidden = qgetenv(ForbiddenDeviceVariable);
    if (!childForbidden.isEmpty()) {
        ASSERT_TRUE(becomeNobody()) << std::strerror(errno);
        expectForbiddenThenGood(QString::fromLocal8Bit(childForbidden),
                                QString::fromLocal8Bit(qgetenv(GoodDeviceVariable)));
        return;
    }

    SimulatedInstrument forbiddenSim;
    SimulatedInstrument goodSim;
    ASSERT_TRUE(chmodDevice(forbiddenSim.device(), 0));
    if (::geteuid() != 0) {
        expectForbiddenThenGood(forbiddenSim.device(), goodSim.device());
        return;
    }
    // Root passes every file mode, so a child repeats the case as user nobody.
    if (::getpwnam("nobody") == nullptr) {
        GTEST_SKIP() << "running as root and there is no user nobody to repeat the case as";
    }
    ASSERT_TRUE(chmodDevice(goodSim.device(), 0666));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ForbiddenDeviceVariable), forbiddenSim.device());
    environment.insert(QString::fromLatin1(GoodDeviceVariable), goodSim.device());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=RefusedDevice.DeviceTheUserMayNotOpen")});
    if (!child.waitForFinished(4 * WaitMs)) {
        child.kill();
        child.waitForFinished(WaitMs);
        FAIL() << "the unprivileged child did not finish";
    }
    const QByteArray report = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << report.toStdString();
    EXPECT_TRUE(report.contains("[  PASSED  ] 1 test")) << report.toStdString();
}

} // namespace
} // namespace tirno::robustness
