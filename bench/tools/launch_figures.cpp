// tirno-bench-launch [--settle S] [--idle S] -- PROGRAM [ARGUMENT]...
//
// Starts PROGRAM on the X display in DISPLAY and prints, for any program alike:
//   map_ms       from just before the fork to the X server's MapNotify of the program's first
//                top-level window (the one whose _NET_WM_PID is the child's);
//   rss_kib      the child's resident set S seconds (--settle, default 1) after mapping;
//   idle_*       with --idle S: the CPU time of all the child's threads over the next S
//                seconds (from the kernel's per-thread run time, nanosecond resolution), as
//                a share of one core, and how often its threads woke up in that time.
// Then stops the child with SIGTERM.
//
// The display must have no window manager, so top-level windows are the root's children
// and their mapping reaches a SubstructureNotify listener on the root.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <optional>
#include <string>
#include <sys/select.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto MapTimeout = std::chrono::seconds{30};

struct ThreadTotals {
    double cpuSeconds = 0;
    long wakeups = 0;
};

// Sums over /proc/PID/task/*: run time from schedstat, voluntary switches from status.
ThreadTotals threadTotals(pid_t pid) {
    ThreadTotals totals;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* directory = ::opendir(tasks.c_str());
    if (directory == nullptr) {
        return totals;
    }
    while (const dirent* entry = ::readdir(directory)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        const std::string task = tasks + "/" + entry->d_name;
        std::ifstream schedstat(task + "/schedstat");
        double nanoseconds = 0;
        if (schedstat >> nanoseconds) {
            totals.cpuSeconds += nanoseconds / 1e9;
        }
        std::ifstream status(task + "/status");
        std::string key;
        while (status >> key) {
            if (key == "voluntary_ctxt_switches:") {
                long switches = 0;
                status >> switches;
                totals.wakeups += switches;
            }
        }
    }
    ::closedir(directory);
    return totals;
}

long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
    }
    return 0;
}

std::optional<pid_t> windowPid(Display* display, Window window) {
    const Atom wmPid = XInternAtom(display, "_NET_WM_PID", True);
    if (wmPid == None) {
        return std::nullopt;
    }
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::optional<pid_t> pid;
    if (XGetWindowProperty(display, window, wmPid, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                           &remaining, &data) == Success &&
        data != nullptr && items == 1 && format == 32) {
        pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data != nullptr) {
        XFree(data);
    }
    return pid;
}

bool waitForEvent(Display* display, Clock::time_point until) {
    while (XPending(display) == 0) {
        const auto left = until - Clock::now();
        if (left <= Clock::duration::zero()) {
            return false;
        }
        const int fd = ConnectionNumber(display);
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        const auto micro = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
        timeval wait{static_cast<time_t>(micro / 1'000'000),
                     static_cast<suseconds_t>(micro % 1'000'000)};
        ::select(fd + 1, &readable, nullptr, nullptr, &wait);
    }
    return true;
}

int usage() {
    std::fputs("Usage: tirno-bench-launch [--settle S] [--idle S] -- PROGRAM [ARGUMENT]...\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    double settleSeconds = 1;
    double idleSeconds = 0;
    int first = 1;
    for (; first < argc && std::string(argv[first]) != "--"; first += 2) {
        if (first + 1 >= argc) {
            return usage();
        }
        const std::string name = argv[first];
        const double value = std::atof(argv[first + 1]);
        if (name == "--settle") {
            settleSeconds = value;
        } else if (name == "--idle") {
            idleSeconds = value;
        } else {
            return usage();
        }
    }
    if (first + 1 >= argc) {
        return usage();
    }
    char** program = argv + first + 1;

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("tirno-bench-launch: cannot open the display\n", stderr);
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const auto started = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::execvp(program[0], program);
        std::_Exit(127);
    }
    std::optional<double> mapMs;
    const auto until = started + MapTimeout;
    while (!mapMs && waitForEvent(display, until)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && windowPid(display, event.xmap.window) == child) {
            mapMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        }
    }
    int status = 0;
    if (!mapMs) {
        std::fprintf(stderr, "tirno-bench-launch: %s mapped no window\n", program[0]);
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return 1;
    }
    std::printf("map_ms %.1f\n", *mapMs);
    std::this_thread::sleep_for(std::chrono::duration<double>(settleSeconds));
    std::printf("rss_kib %ld\n", residentKiB(child));
    if (idleSeconds > 0) {
        const ThreadTotals before = threadTotals(child);
        const auto from = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(idleSeconds));
        const ThreadTotals after = threadTotals(child);
        const double wall = std::chrono::duration<double>(Clock::now() - from).count();
        std::printf("idle_s %.1f\n", wall);
        std::printf("idle_cpu_percent %.4f\n", 100 * (after.cpuSeconds - before.cpuSeconds) / wall);
        std::printf("idle_wakeups_per_s %.2f\n", double(after.wakeups - before.wakeups) / wall);
    }
    ::kill(child, SIGTERM);
    ::waitpid(child, &status, 0);
    XCloseDisplay(display);
    return 0;
}
