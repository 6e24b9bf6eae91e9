#pragma once

#include <string>

namespace tirno::sim {

// A symbolic link that lives as long as this object: a stable name for a pseudo-terminal
// whose own name changes from run to run.
class SymlinkGuard {
public:
    // Makes `linkPath` point to `target`, replacing an older link of that name (a file or
    // directory of that name stays and makes this throw std::system_error).
    SymlinkGuard(const std::string& target, const std::string& linkPath);
    ~SymlinkGuard();
    SymlinkGuard(const SymlinkGuard&) = delete;
    SymlinkGuard& operator=(const SymlinkGuard&) = delete;

private:
    std::string linkPath_;
};

} // namespace tirno::sim
