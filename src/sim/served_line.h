#pragma once

#include "line_format.h"

#include <cstddef>
#include <optional>
#include <string>

namespace tirno::sim {

// The line the simulator serves: a file descriptor to read requests from and write answers
// to, opened non-blocking.
class ServedLine {
public:
    virtual ~ServedLine() = default;

    virtual int fd() const = 0;

    // The device the panel opens to reach the simulator.
    virtual const std::string& peerDevicePath() const = 0;

    // How many written bytes the peer has not read yet, where the line can tell (0 where it
    // cannot).
    virtual std::size_t unreadByPeer() const = 0;

    // The line settings the peer gave its end, where the line can tell (std::nullopt where
    // it cannot).
    virtual std::optional<LineFormat> peerFormat() const = 0;
};

} // namespace tirno::sim
