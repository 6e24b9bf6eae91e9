#pragma once

#include "protocol/frame_role.h"
#include "protocol/frame_verdict.h"

#include <QtGlobal>
#include <cstdint>
#include <vector>

namespace tirno {

// One frame as it came off the line: its bytes, what it is, and whose answer it is.
struct ReceivedFrame {
    std::vector<std::uint8_t> bytes;
    FrameVerdict verdict;
    FrameRole role = FrameRole::Stray;
    // When its first byte arrived, on the line's clock.
    qint64 beganMs = 0;
};

} // namespace tirno
