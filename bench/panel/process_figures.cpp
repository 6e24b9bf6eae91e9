#include "process_figures.h"

#include <fstream>
#include <string>
#include <sys/resource.h>

namespace tirno::bench {
namespace {

double seconds(const timeval& value) {
    return static_cast<double>(value.tv_sec) + static_cast<double>(value.tv_usec) / 1e6;
}

} // namespace

CpuTime processCpuTime() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return {seconds(usage.ru_utime), seconds(usage.ru_stime), usage.ru_nvcsw};
}

// The first field of /proc/PID/schedstat: nanoseconds on a CPU, finer than the clock ticks
// of /proc/PID/stat, which a few seconds of a mostly idle server would round away.
double otherProcessCpuSeconds(long pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/schedstat");
    long long nanoseconds = 0;
    file >> nanoseconds;
    return static_cast<double>(nanoseconds) / 1e9;
}

std::int64_t residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            std::int64_t kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

} // namespace tirno::bench
