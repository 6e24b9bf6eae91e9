#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tirno::sim::testing {

// The real tirno-sim program as a child process of the test, with its standard output on a
// pipe. Whatever happens in the test, the destructor stops and reaps the child, and fails
// the test when a child it had to stop did not exit with status 0.
class SimProcess {
public:
    // Starts the program with `arguments`; throws std::runtime_error when it cannot start.
    // With `stderrPath` its standard error (the --verbose traffic log) goes to that file,
    // created afresh; otherwise it shares the test's.
    explicit SimProcess(const std::vector<std::string>& arguments,
                        const std::string& stderrPath = {});
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // The first line the program writes (the device to open), waiting at most `limit`;
    // std::nullopt when none came in time. Reads it only once.
    std::optional<std::string> firstLine(std::chrono::milliseconds limit = std::chrono::seconds{
                                             10});

    // Sends `signal` and returns at once (SIGSTOP and SIGCONT freeze and thaw the program).
    void sendSignal(int signal);

    // Sends `signal` and waits at most `limit` for the program to end.
    std::optional<int> stop(int signal, std::chrono::milliseconds limit = std::chrono::seconds{10});

    // Waits at most `limit` for the program to end by itself; its exit status or, for a
    // signal, 128 + the signal; std::nullopt when it still runs.
    std::optional<int> waitForExit(std::chrono::milliseconds limit);

private:
    pid_t pid_ = -1;
    int stdoutFd_ = -1;
    std::optional<int> status_;
    std::optional<std::string> firstLine_;
};

// Starts tirno-sim with `arguments` and reads its device; fails the current test (through a
// thrown std::runtime_error) when the program prints none.
struct RunningSim {
    explicit RunningSim(const std::vector<std::string>& arguments,
                        const std::string& stderrPath = {});
    SimProcess process;
    std::string device;
};

} // namespace tirno::sim::testing
