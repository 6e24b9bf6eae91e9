#include "frame_role.h"

#include "frame_verdict.h"
#include "requests.h"

#include <algorithm>

namespace tirno {
namespace {

bool isOurFunction(std::uint8_t function) {
    return function == ReadHoldingRegisters || function == WriteSingleRegister;
}

} // namespace

FrameRole frameRole(std::span<const std::uint8_t> request, std::span<const std::uint8_t> frame,
                    bool tooEarly) {
    if (request.size() < 2) {
        return FrameRole::Stray;
    }
    // A write's answer is its echo, byte for byte: only a read can come back as itself.
    if (request[1] == ReadHoldingRegisters && std::ranges::equal(frame, request)) {
        return FrameRole::OwnEcho;
    }
    if (tooEarly) {
        return FrameRole::LateAnswer;
    }
    if (frame.size() < 2) {
        return FrameRole::Answer;
    }
    const std::uint8_t function = frame[1] & static_cast<std::uint8_t>(~ExceptionFlag);
    if (isOurFunction(function) && function != request[1]) {
        return FrameRole::LateAnswer;
    }
    const bool refusal = (frame[1] & ExceptionFlag) != 0 && frame[0] == request[0] &&
                         judgeFrame(frame, request).kind == FrameKind::Exception;
    return refusal ? FrameRole::Refusal : FrameRole::Answer;
}

} // namespace tirno
