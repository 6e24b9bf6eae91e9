// A disk that is full for some files: preloaded into the real program (LD_PRELOAD), every
// write to a file whose path holds TIRNO_TEST_FULL_FOR fails as a write to a full disk does,
// with ENOSPC, while every other file takes what it is given. It stands between the program
// and the kernel, where a full disk is met, so that the program's own code runs unchanged.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace {

using Write = ssize_t (*)(int, const void*, size_t);

bool fullFor(int fd) {
    const char* pattern = std::getenv("TIRNO_TEST_FULL_FOR");
    if (pattern == nullptr || *pattern == '\0') {
        return false;
    }
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[PATH_MAX];
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    if (length <= 0) {
        return false;
    }
    path[length] = '\0';
    return std::strstr(path, pattern) != nullptr;
}

} // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    static const auto next = reinterpret_cast<Write>(::dlsym(RTLD_NEXT, "write"));
    if (fullFor(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return next(fd, data, size);
}
