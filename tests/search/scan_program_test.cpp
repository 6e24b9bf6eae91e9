// The real `tirno --scan` over a pseudo-terminal against tirno-sim, without a display: a slow
// instrument on a 2-wire bus at the start-up settings that does not answer 255 is found at
// its address, having been sent reads only, and the trace shows what came back; bad ports are
// usage errors. What the search does at every other setting is tested on virtual time.

#include "link/ports/device_paths.h"
#include "link/ports/serial_lock_file.h"
#include "robustness/simulated_instrument.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

namespace tirno::testing {
namespace {

// One setting of 248 addresses, about 12 s where nothing answers, and the instrument's
// slower pace after it answered.
constexpr qint64 OneSettingMs = 60000;
constexpr int UsageMs = 30000;

struct ScanRun {
    int exitCode = -1;
    QString out;
    QString err;
    qint64 elapsedMs = 0;
};

// Runs tirno with `arguments`, its assignment file in `configHome` and no display.
ScanRun runTirno(const QStringList& arguments, const QString& configHome, qint64 limitMs) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    QProcess program;
    program.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    program.start(QStringLiteral(TIRNO_PROGRAM), arguments);
    ScanRun run;
    if (!program.waitForFinished(static_cast<int>(limitMs))) {
        program.terminate();
        program.waitForFinished(UsageMs);
    }
    run.elapsedMs = clock.elapsed();
    run.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.out = QString::fromLocal8Bit(program.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(program.readAllStandardError());
    return run;
}

} // namespace

// Address 240, answering 48 ms after each request, only to its own address: its answer
// begins while the next request is still on the pair and is spoilt; the search asks again and
// finds it, then waits for it. Found at the first setting tried, the search ends there.
TEST(ScanProgram, FindsASlowInstrumentOnATwoWireBus) {
    robustness::SimulatedInstrument sim(
        {"--address", "240", "--ignore-255", "--turnaround", "48", "--duplex", "garble"});
    const QTemporaryDir configHome;
    const ScanRun run = runTirno({"--scan", "COM1", "--com", "1=" + sim.device(), "--trace"},
                                 configHome.path(), OneSettingMs);

    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("FOUND COM1 9600,N,8,1 address 240\n"));
    const QString summary = run.err.trimmed().section('\n', -1);
    EXPECT_TRUE(summary.startsWith(QStringLiteral("scan: found 1 instrument on COM1 in ")))
        << summary.toStdString();
    // The trace shows the frames that came back as well as the requests.
    EXPECT_TRUE(run.err.contains(QRegularExpression(QStringLiteral("RX F0 03 64 "))))
        << run.err.right(2000).toStdString();
    const auto& traffic = sim.traffic();
    EXPECT_EQ(traffic.requestsWithFunction(0x03).size(), traffic.requests.size());
    for (const auto& request : traffic.requests) {
        EXPECT_NE(request.at(0), 0) << "a request to the broadcast address";
    }
    EXPECT_GE(traffic.requests.size(), 248U);
}

std::vector<int> addressesAsked(const robustness::SimTraffic& traffic) {
    std::vector<int> addresses;
    for (const auto& request : traffic.requests) {
        addresses.push_back(request.at(0));
    }
    return addresses;
}

// The instrument of a search that took 1 min 58 s from the start-up settings: at 2400,N,8,1,
// address 247. Limited to its speed and the top of the address range, the scan polls those
// addresses alone, in order, and 255 not at all.
TEST(ScanProgram, KeepsToTheSpeedsAndAddressesChosen) {
    robustness::SimulatedInstrument sim({"--line", "2400,N,8,1", "--address", "247"});
    const QTemporaryDir configHome;
    const ScanRun run =
        runTirno({"--scan", sim.device(), "--scan-speeds", "2400", "--scan-addresses", "240-247"},
                 configHome.path(), UsageMs);

    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "FOUND " + sim.device() + " 2400,N,8,1 address 247\n");
    EXPECT_TRUE(run.err.startsWith("scan: " + sim.device() +
                                   ": 3 line settings, at each address 240 to 247; at most "))
        << run.err.toStdString();
    EXPECT_EQ(addressesAsked(sim.traffic()),
              (std::vector<int>{240, 241, 242, 243, 244, 245, 246, 247}));
    EXPECT_EQ(sim.traffic().requestsWithFunction(0x03).size(), sim.traffic().requests.size());
}

// The preset line is where the search starts, before the speeds chosen; 255 alone finds a
// lone instrument at one poll per setting.
TEST(ScanProgram, StartsFromThePresetLine) {
    robustness::SimulatedInstrument sim({"--line", "2400,N,8,1", "--address", "247"});
    const QTemporaryDir configHome;
    const ScanRun from =
        runTirno({"--scan", sim.device(), "--baud", "19200", "--parity", "O", "--stop-bits", "2",
                  "--scan-speeds", "19200,2400", "--scan-addresses", "255"},
                 configHome.path(), UsageMs);
    EXPECT_EQ(from.exitCode, 0) << from.err.toStdString();
    EXPECT_EQ(from.out, "FOUND " + sim.device() + " 2400,N,8,1 address 247\n");
    const QStringList lines = from.err.split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3) << from.err.toStdString();
    EXPECT_TRUE(lines[0].contains(": 7 line settings, at each address 255; at most "))
        << from.err.toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("scan: 19200,O,8,2: ")))
        << from.err.toStdString();
    // One poll at each setting the pseudo-terminal took (it refuses parity E): 19200,O,8,2,
    // 19200,N,8,1, 19200,O,8,1 and 2400,N,8,1, where the instrument answered.
    EXPECT_EQ(addressesAsked(sim.traffic()), (std::vector<int>{255, 255, 255, 255}));
}

struct StopCase {
    const char* name;
    int signal;
    int exitCode;
    QString lastLine;
};

std::ostream& operator<<(std::ostream& out, const StopCase& c) {
    return out << c.name;
}

class ScanStopped : public ::testing::TestWithParam<StopCase> {};

// Stopped while it searches a line where nothing answers, the scan exits as the shell reports
// a command ended by that signal, after saying so, and leaves the port closed.
TEST_P(ScanStopped, ExitsWithTheShellsStatusForTheSignal) {
    const StopCase& c = GetParam();
    robustness::SimulatedInstrument sim({"--line", "1200,N,8,1"});
    const QTemporaryDir configHome;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setReadChannel(QProcess::StandardError);
    // Started from a shell's background job the test itself may ignore SIGINT; a
    // technician's terminal does not.
    program.setChildProcessModifier([] { std::signal(SIGINT, SIG_DFL); });
    program.start(QStringLiteral(TIRNO_PROGRAM), {"--scan", sim.device()});
    ASSERT_TRUE(program.waitForStarted(UsageMs));
    QString err;
    while (!err.contains(QStringLiteral("if nothing answers\n")) &&
           program.waitForReadyRead(UsageMs)) {
        err += QString::fromLocal8Bit(program.readAllStandardError());
    }
    ASSERT_TRUE(err.contains(QStringLiteral("if nothing answers\n"))) << err.toStdString();
    // Well inside the first setting, which takes seconds.
    QTest::qWait(500);
    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), c.signal), 0);
    ASSERT_TRUE(program.waitForFinished(UsageMs));
    err += QString::fromLocal8Bit(program.readAllStandardError());

    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), c.exitCode) << err.toStdString();
    EXPECT_EQ(err.trimmed().section('\n', -1), c.lastLine) << err.toStdString();
    EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
    const QString lock = serialLockFilePath(canonicalDevicePath(sim.device()));
    EXPECT_FALSE(QFile::exists(lock)) << "the port's lock is left behind: " << lock.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Signals, ScanStopped,
    ::testing::Values(StopCase{"ctrl_c", SIGINT, 130, "scan: stopped by SIGINT"},
                      StopCase{"sigterm", SIGTERM, 143, "scan: stopped by SIGTERM"}),
    [](const auto& info) { return std::string(info.param.name); });

struct UsageCase {
    const char* name;
    QStringList arguments;
    int exitCode;
    QString firstLine;
};

std::ostream& operator<<(std::ostream& out, const UsageCase& c) {
    return out << c.name;
}

class ScanUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(ScanUsage, IsToldInOneLine) {
    const UsageCase& c = GetParam();
    const QTemporaryDir configHome;
    const ScanRun run = runTirno(c.arguments, configHome.path(), UsageMs);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.startsWith(c.firstLine)) << run.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Ports, ScanUsage,
    ::testing::Values(
        UsageCase{"no_port",
                  {"--scan"},
                  2,
                  "tirno: option '--scan' needs a value: PORT\nTry 'tirno --help'.\n"},
        UsageCase{"an_entry_the_list_does_not_have",
                  {"--scan", "COM7"},
                  2,
                  "tirno: --scan expects COM1 to COM6 or a device path, not 'COM7'\nTry "
                  "'tirno --help'.\n"},
        UsageCase{"a_device_that_is_not_there",
                  {"--scan", "/dev/tirno-no-such-port"},
                  1,
                  "scan: /dev/tirno-no-such-port: 21 line settings, at each address 255 then "
                  "1 to 247; at most 4 min 24 s if nothing answers\nscan: search of "
                  "/dev/tirno-no-such-port ended: cannot open /dev/tirno-no-such-port: No such "
                  "file or directory\n"},
        // In the panel's words, not the system's "Inappropriate ioctl for device".
        UsageCase{"a_device_without_line_settings",
                  {"--scan", "/dev/null"},
                  1,
                  "scan: /dev/null: 21 line settings, at each address 255 then 1 to 247; at "
                  "most 4 min 24 s if nothing answers\nscan: search of /dev/null ended: cannot "
                  "open /dev/null: 不是串口 (/dev/null is not a serial port: it is a device "
                  "without line settings)\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace tirno::testing
