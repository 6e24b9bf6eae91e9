/*
 * Scales the resident page count of /proc/self/statm by the page size: 1,000 pages of 4,096 bytes
 * give 4,000 KiB.
 */
#include "resident_memory.h"

#include <fstream>
#include <unistd.h>

namespace tirno::soak {

std::int64_t residentKiB() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t sizePages = 0;
    std::int64_t residentPages = 0;
    if (!(statm >> sizePages >> residentPages)) {
        return 0;
    }
    return residentPages * (::sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace tirno::soak
