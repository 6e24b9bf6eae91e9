#pragma once

#include "served_line.h"
#include "unique_fd.h"

#include <optional>
#include <string>

namespace tirno::sim {

// An existing serial device (a port, or one end of a socat pair) opened raw, 8 data bits.
class SerialDevice final : public ServedLine {
public:
    // Opens `path`; when `baud` is a rate the system knows, the device is set to it. Throws
    // std::system_error when the device cannot be opened or configured.
    SerialDevice(const std::string& path, std::optional<int> baud);

    int fd() const override { return fd_.get(); }
    const std::string& peerDevicePath() const override { return path_; }
    std::size_t unreadByPeer() const override { return 0; }
    // The far end of a cable keeps its settings to itself.
    std::optional<LineFormat> peerFormat() const override { return std::nullopt; }

private:
    UniqueFd fd_;
    std::string path_;
};

} // namespace tirno::sim
