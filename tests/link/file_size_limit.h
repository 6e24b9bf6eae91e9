#pragma once

// A file size limit of this process, which stands in for a full disk: a write beyond it
// fails as a write to a full disk does, and a record that crosses it is cut short as one
// that meets the last free block.

#include <csignal>
#include <sys/resource.h>

namespace tirno {

// Lowers this process's file size limit for as long as it lives. Without SIGXFSZ ignored a
// write beyond the limit would end the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &before_);
        const rlimit lowered{bytes, before_.rlim_max};
        set_ = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        ::signal(SIGXFSZ, SIG_DFL);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool set() const { return set_; }

private:
    rlimit before_{};
    bool set_ = false;
};

} // namespace tirno
