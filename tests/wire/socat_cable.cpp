/*
 * Runs socat as a child process that creates two joined pseudo-terminals, reachable through the
 * links A and B in a fresh temporary directory. The constructor returns without waiting, so
 * callers need ready() to succeed before asking for either end. ready() learns socat's state
 * solely from its log file, and the destructor ends the child before deleting the directory.
 */
#include "socat_cable.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tirno::testing {
namespace {

using std::chrono::milliseconds;

constexpr auto ReadinessCheck = milliseconds{10};
constexpr auto StopLimit = milliseconds{5000};
// What `socat -d -d` logs once both ends exist and it relays between them.
constexpr const char* TransferLoopStarted = "starting data transfer loop";

std::filesystem::path freshDirectory() {
    // mkdtemp overwrites the X characters in place, so the string must be writable and afterwards
    // holds the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "tirno-wire-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed for " + pattern);
    }
    return pattern;
}

// A file that cannot be opened reads as empty, so ready() may poll before the log exists.
std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool reaped(pid_t pid, milliseconds limit) {
    const auto giveUpAt = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= giveUpAt) {
            return false;
        }
        std::this_thread::sleep_for(ReadinessCheck);
    }
    return true;
}

} // namespace

SocatCable::SocatCable() : directory_(freshDirectory()) {
    std::string program = SOCAT_PROGRAM;
    std::string debug = "-d";
    std::string panelSide = "pty,raw,echo=0,link=" + (directory_ / "A").string();
    std::string instrumentSide = "pty,raw,echo=0,link=" + (directory_ / "B").string();
    // The same "-d" string is passed twice to get the log level that reports the transfer loop.
    char* argv[] = {program.data(),   debug.data(),          debug.data(),
                    panelSide.data(), instrumentSide.data(), nullptr};

    // Its log goes to a file: it tells when the relay runs and keeps the test output clean.
    const std::string log = (directory_ / "socat.log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (::posix_spawn(&pid_, SOCAT_PROGRAM, &actions, nullptr, argv, environ) != 0) {
        // With -1, ready() fails at its first look and the destructor signals nothing; kill() with
        // -1 would reach every process it may signal.
        pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
}

SocatCable::~SocatCable() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        // SIGKILL cannot be ignored, so the wait after it needs no limit.
        if (!reaped(pid_, StopLimit)) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // The error_code overload reports failure without throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

bool SocatCable::ready(milliseconds limit) const {
    const auto giveUpAt = std::chrono::steady_clock::now() + limit;
    // The log is read before the deadline is checked, so even a zero limit gets one look.
    while (contentsOf(directory_ / "socat.log").find(TransferLoopStarted) == std::string::npos) {
        if (pid_ < 0 || std::chrono::steady_clock::now() >= giveUpAt) {
            return false;
        }
        std::this_thread::sleep_for(ReadinessCheck);
    }
    return true;
}

std::string SocatCable::panelEnd() const {
    // Throws filesystem_error while the link does not exist.
    return std::filesystem::read_symlink(directory_ / "A").string();
}

std::string SocatCable::instrumentEnd() const {
    return std::filesystem::read_symlink(directory_ / "B").string();
}

} // namespace tirno::testing
