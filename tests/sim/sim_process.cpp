/*
 * Starts the simulator with posix_spawn, reads its first output line through a pipe and ends it by
 * signal. The exit status is kept in status_ once waitForExit() has reaped the child, and from
 * then on no signal is sent, because the system may give the pid to another process. The
 * destructor relies on the same record to decide whether the child still has to be stopped and its
 * status checked.
 */
#include "sim_process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tirno::sim::testing {
namespace {

constexpr auto ReapCheck = std::chrono::milliseconds{10};

int statusOf(int waitStatus) {
    // SIGTERM is 15, so a child killed by it gives 143, which cannot be mistaken for a clean 0.
    // waitpid is called without WUNTRACED, so a merely stopped child never gets here.
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

} // namespace

SimProcess::SimProcess(const std::vector<std::string>& arguments, const std::string& stderrPath) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) < 0) {
        throw std::runtime_error("pipe2 failed");
    }
    std::vector<std::string> argvStrings{TIRNO_SIM_PROGRAM};
    argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : argvStrings) {
        // These pointers lead into argvStrings, which must neither change nor go away before
        // posix_spawn returns.
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    if (!stderrPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    const int spawned =
        ::posix_spawn(&pid_, TIRNO_SIM_PROGRAM, &actions, nullptr, argv.data(), environ);
    // The parent's copy of the write end has to go as well: while it is open, reading the pipe
    // would never report the end of output after the child has exited.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    stdoutFd_ = pipeFds[0];
    // posix_spawn returns its error code. The destructor does not run when a constructor throws,
    // so the read end is closed by hand.
    if (spawned != 0) {
        ::close(stdoutFd_);
        throw std::runtime_error("cannot start " TIRNO_SIM_PROGRAM);
    }
}

SimProcess::~SimProcess() {
    const bool endedBefore = status_.has_value();
    const auto status = stop(SIGTERM, std::chrono::seconds{5});
    // A child frozen by SIGSTOP does not act on SIGTERM, but SIGKILL ends it, so the blocking wait
    // returns. The empty status then fails the check below.
    if (!status) {
        ::kill(pid_, SIGKILL);
        int waitStatus = 0;
        ::waitpid(pid_, &waitStatus, 0);
    }
    // Every run must end cleanly on SIGTERM: this also catches what the sanitizers report
    // from the child, which makes it exit with another status.
    if (!endedBefore) {
        EXPECT_EQ(status, 0) << "tirno-sim did not stop cleanly on SIGTERM";
    }
    ::close(stdoutFd_);
}

std::optional<std::string> SimProcess::firstLine(std::chrono::milliseconds limit) {
    if (firstLine_) {
        return firstLine_;
    }
    std::string line;
    const auto giveUpAt = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < giveUpAt) {
        pollfd watched{stdoutFd_, POLLIN, 0};
        // Covers both a quiet 50 ms and an interrupted poll; the loop condition decides whether to
        // go on.
        if (::poll(&watched, 1, 50) <= 0) {
            continue;
        }
        char c = 0;
        // One byte at a time, so nothing behind the newline is taken from the pipe. Any other
        // result is the end of output or an error, and waiting longer would not help.
        if (::read(stdoutFd_, &c, 1) != 1) {
            return std::nullopt;
        }
        if (c == '\n') {
            firstLine_ = line;
            return firstLine_;
        }
        line += c;
    }
    return std::nullopt;
}

void SimProcess::sendSignal(int signal) {
    if (!status_) {
        ::kill(pid_, signal);
    }
}

std::optional<int> SimProcess::stop(int signal, std::chrono::milliseconds limit) {
    if (!status_) {
        ::kill(pid_, signal);
    }
    return waitForExit(limit);
}

std::optional<int> SimProcess::waitForExit(std::chrono::milliseconds limit) {
    const auto giveUpAt = std::chrono::steady_clock::now() + limit;
    while (!status_) {
        int waitStatus = 0;
        // Looks before the deadline is checked, so even a limit of zero finds a child that has
        // already ended.
        const pid_t reaped = ::waitpid(pid_, &waitStatus, WNOHANG);
        if (reaped == pid_) {
            status_ = statusOf(waitStatus);
        } else if (reaped < 0 && errno != EINTR) {
            break;
        } else if (std::chrono::steady_clock::now() >= giveUpAt) {
            break;
        } else {
            std::this_thread::sleep_for(ReapCheck);
        }
    }
    return status_;
}

RunningSim::RunningSim(const std::vector<std::string>& arguments, const std::string& stderrPath)
    : process(arguments, stderrPath) {
    const auto line = process.firstLine();
    if (!line) {
        // The process member is already complete here, so its destructor stops the child while the
        // exception leaves.
        throw std::runtime_error("tirno-sim printed no device");
    }
    device = *line;
}

} // namespace tirno::sim::testing
