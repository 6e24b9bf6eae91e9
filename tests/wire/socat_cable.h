#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace tirno::testing {

// A serial cable made of two pseudo-terminals that socat joins, as a stand-in for the RS-485
// adapter between the panel and an instrument. Everything lives in a directory of its own;
// socat is stopped and reaped and the directory removed when this goes, whatever happened.
class SocatCable {
public:
    SocatCable();
    ~SocatCable();
    SocatCable(const SocatCable&) = delete;
    SocatCable& operator=(const SocatCable&) = delete;

    // Waits at most `limit` until socat says it moves data between both ends.
    bool ready(std::chrono::milliseconds limit) const;

    // The pseudo-terminal devices behind the two ends. Each is a /dev/pts name of its own, so
    // that serial port lock files of tests running side by side never meet.
    std::string panelEnd() const;
    std::string instrumentEnd() const;

private:
    std::filesystem::path directory_;
    pid_t pid_ = -1;
};

} // namespace tirno::testing
