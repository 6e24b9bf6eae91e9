// The real `tirno --scan` over a pseudo-terminal against tirno-sim, without a display: a slow
// instrument on a 2-wire bus at the start-up settings that does not answer 255 is found at
// its address, having been sent reads only, and the trace shows what came back; bad ports are
// usage errors. What the search does at every other setting is tested on virtual time.

#include "robustness/simulated_instrument.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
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
                  "file or directory\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace tirno::testing
