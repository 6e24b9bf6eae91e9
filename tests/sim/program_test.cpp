// The tirno-sim program as a whole: its command line, its symlink, its exit, a device given
// to it, and the emulated line time.

#include "fixtures/hex.h"
#include "line_peer.h"
#include "modbus_master.h"
#include "protocol/register_map.h"
#include "sim_process.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves this declaration to the program. It stands outside the namespaces so that it names
// the C library's variable, which hands the test's environment to socat.
extern char** environ;

namespace tirno::sim::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const Bytes PollAt255 = fromHex("FF 03 00 14 00 32 91 C5");

// The process id keeps test programs running at the same time apart: "link" in process 4242
// becomes tirno-sim-test-4242-link. Within one process the same name gives the same path again.
std::filesystem::path scratchPath(const std::string& name) {
    return std::filesystem::temp_directory_path() /
           ("tirno-sim-test-" + std::to_string(::getpid()) + "-" + name);
}

TEST(Program, HelpPrintsUsageAndExitsZero) {
    SimProcess help({"--help"});
    const auto firstLine = help.firstLine();
    ASSERT_TRUE(firstLine);
    EXPECT_TRUE(firstLine->starts_with("Usage: tirno-sim"));
    EXPECT_EQ(help.waitForExit(seconds{10}), 0);
}

TEST(Program, BadCommandLinesExitTwoWithoutServing) {
    // Addresses 0 and 248 sit just outside 1 to 247, the range Modbus gives to single slaves.
    const std::vector<std::vector<std::string>> badLines = {
        {"--no-such-option"},
        {"--fault", "sideways"},
        {"--address", "0"},
        {"--address", "248"},
        {"--bits", "9"},
        {"--baud"},
        {"--baud", "fast"},
        {"--fault-every", "0"},
        {"--link", "/tmp/x", "--device", "/dev/null"},
        {"stray"},
    };
    for (const auto& arguments : badLines) {
        SimProcess sim(arguments);
        EXPECT_FALSE(sim.firstLine(seconds{5})) << arguments.front();
        EXPECT_EQ(sim.waitForExit(seconds{10}), 2) << arguments.front();
    }
}

TEST(Program, LinkPointsAtTheDeviceAndGoesAwayOnEachStopSignal) {
    for (const int signal : {SIGTERM, SIGINT}) {
        // Both rounds use the same path, so the second also starts where the first had its link.
        const auto link = scratchPath("link");
        {
            RunningSim sim{{"--link", link.string()}};
            ASSERT_TRUE(std::filesystem::is_symlink(link));
            EXPECT_EQ(std::filesystem::read_symlink(link), sim.device);
            // Opened through the link and not through sim.device, so the poll shows that the link
            // leads to a working line.
            LinePeer peer{link.string()};
            EXPECT_EQ(askAndCollect(peer, PollAt255).size(), PollReplyLength);
            EXPECT_EQ(sim.process.stop(signal), 0) << strsignal(signal);
        }
        // symlink_status looks at the link itself. A plain exists(link) follows it and would call
        // a leftover link to a vanished device gone.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
    }
}

TEST(Program, PanelMayCloseAndReopenThePort) {
    RunningSim sim{{}};
    // The peer is destroyed at the end of each pass, so every poll comes through a newly opened
    // port.
    for (int opening = 0; opening < 3; ++opening) {
        LinePeer peer{sim.device};
        EXPECT_EQ(askAndCollect(peer, PollAt255).size(), PollReplyLength) << "opening " << opening;
    }
    EXPECT_FALSE(sim.process.waitForExit(milliseconds{100})) << "the simulator quit";
}

TEST(Program, StaysSilentWithoutRequests) {
    RunningSim sim{{}};
    LinePeer peer{sim.device};
    EXPECT_TRUE(peer.receiveUntilQuiet(milliseconds{500}, seconds{2}).empty());
}

// socat's two linked pseudo-terminals, as a stand-in for a serial cable; killed at the end.
class SocatPair {
public:
    SocatPair() : first_(scratchPath("a")), second_(scratchPath("b")) {
        // Pseudo-terminal names are handed out at run time; link= gives this end a path known
        // beforehand. raw and echo=0 keep the terminal layer from altering or echoing frames.
        std::string left = "pty,raw,echo=0,link=" + first_.string();
        std::string right = "pty,raw,echo=0,link=" + second_.string();
        std::string program = SOCAT_PROGRAM;
        // argv needs writable char pointers, hence the local strings, which must outlive the spawn
        // call.
        char* argv[] = {program.data(), left.data(), right.data(), nullptr};
        // posix_spawn returns an error number and may leave the pid unspecified on failure, so -1
        // is put back as the mark for "not running".
        if (::posix_spawn(&pid_, SOCAT_PROGRAM, nullptr, nullptr, argv, environ) != 0) {
            pid_ = -1;
        }
    }
    ~SocatPair() {
        // The guard matters: kill() with -1 would signal every process the user is allowed to
        // signal.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            // Waiting after the signal reaps the child, so no zombie is left behind.
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    SocatPair(const SocatPair&) = delete;
    SocatPair& operator=(const SocatPair&) = delete;

    // Waits at most `limit` for both ends to appear.
    bool ready(milliseconds limit) const {
        const auto giveUpAt = std::chrono::steady_clock::now() + limit;
        // A successful spawn doesn't mean that socat has made its links yet, so both paths are
        // checked every 20 ms. A failed spawn ends the wait on the first pass.
        while (!(std::filesystem::exists(first_) && std::filesystem::exists(second_))) {
            if (pid_ < 0 || std::chrono::steady_clock::now() > giveUpAt) {
                return false;
            }
            std::this_thread::sleep_for(milliseconds{20});
        }
        return true;
    }
    std::string first() const { return first_.string(); }
    std::string second() const { return second_.string(); }

private:
    std::filesystem::path first_;
    std::filesystem::path second_;
    pid_t pid_ = -1;
};

TEST(Program, ServesAGivenDevice) {
    // Declared first and so destroyed last: the master and the simulator let go of their ends
    // before socat is stopped.
    SocatPair cable;
    ASSERT_TRUE(cable.ready(seconds{10}));
    RunningSim sim{{"--device", cable.first(), "--baud", "9600"}};
    // The simulator reports the path it was given, not the pseudo-terminal that the link resolves
    // to.
    EXPECT_EQ(sim.device, cable.first());
    ModbusMaster master{cable.second(), 1};
    const auto block = master.readRegisters(ReadBlockFirstRegister, ReadBlockRegisterCount);
    ASSERT_TRUE(block) << modbus_strerror(master.lastError());
    EXPECT_EQ((*block)[block::Address], 1);
}

TEST(Program, MissingDeviceExitsOne) {
    SimProcess sim({"--device", scratchPath("nothing-here").string()});
    EXPECT_EQ(sim.waitForExit(seconds{10}), 1);
}

TEST(Program, EmulatedLineHoldsTheReplyBackForItsLineTime) {
    // 8 request bytes and 105 reply bytes of 11 bits at 2400 baud take 518 ms; with the
    // turnaround the reply cannot come before 618 ms. Only this lower bound is checked.
    RunningSim sim{{"--baud", "2400", "--bits", "11", "--turnaround", "100"}};
    LinePeer peer{sim.device};
    // Taken before the send, so the time measured can't come out shorter than the line's own.
    const auto sent = std::chrono::steady_clock::now();
    peer.send(PollAt255);
    const Bytes reply = peer.receive(PollReplyLength, seconds{10});
    const auto took = std::chrono::steady_clock::now() - sent;
    EXPECT_EQ(reply.size(), PollReplyLength);
    // Leaves 8 ms below the calculated 618 ms as tolerance.
    EXPECT_GE(took, milliseconds{610});
}

TEST(Program, BaudSetsTheInitialBaudCode) {
    RunningSim sim{{"--baud", "19200", "--address", "9"}};
    // The master stays at its default 9600 baud while the simulator starts at 19200; a
    // pseudo-terminal passes bytes whatever speed either end has set.
    ModbusMaster master{sim.device, 9};
    const auto block = master.readRegisters(ReadBlockFirstRegister, ReadBlockRegisterCount);
    ASSERT_TRUE(block) << modbus_strerror(master.lastError());
    EXPECT_EQ((*block)[block::BaudCode], 4);
    EXPECT_EQ((*block)[block::Address], 9);
}

} // namespace
} // namespace tirno::sim::testing
