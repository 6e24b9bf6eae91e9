#include "symlink_guard.h"

#include <cerrno>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tirno::sim {

SymlinkGuard::SymlinkGuard(const std::string& target, const std::string& linkPath)
    : linkPath_(linkPath) {
    // A link left behind by a simulator that was killed would otherwise block every later run.
    struct stat existing {};
    if (::lstat(linkPath.c_str(), &existing) == 0 && S_ISLNK(existing.st_mode)) {
        ::unlink(linkPath.c_str());
    }
    if (::symlink(target.c_str(), linkPath.c_str()) < 0) {
        throw std::system_error(errno, std::generic_category(), linkPath);
    }
}

SymlinkGuard::~SymlinkGuard() {
    ::unlink(linkPath_.c_str());
}

} // namespace tirno::sim
