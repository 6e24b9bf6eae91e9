/*
 * Sorts a received frame into a kind and puts that verdict into words. judgeFrame compares the
 * frame with the request first, then tries it as an exception and as a poll reply, and calls it
 * noise when nothing matches. The verdict carries its own copy of the request, from which
 * describeFrame later names the register and value of a write.
 */
#include "frame_verdict.h"

#include "crc16.h"
#include "hex_text.h"
#include "poll_reply.h"
#include "register_map.h"
#include "requests.h"

#include <algorithm>

namespace tirno {
namespace {

constexpr std::size_t ExceptionReplyBytes = 5;

bool crcCloses(std::span<const std::uint8_t> frame) {
    // Two checksum bytes need at least one byte before them to cover.
    if (frame.size() < 3) {
        return false;
    }
    const Crc16 crc = crc16(frame, static_cast<std::int16_t>(frame.size() - 2));
    // The checksum closes the frame with its low byte first.
    return frame[frame.size() - 2] == crc.low && frame[frame.size() - 1] == crc.high;
}

bool isException(std::span<const std::uint8_t> frame) {
    // The length is tested first, so the second byte is known to exist when its flag is read.
    return frame.size() == ExceptionReplyBytes && (frame[1] & ExceptionFlag) != 0 &&
           crcCloses(frame);
}

} // namespace

FrameVerdict judgeFrame(std::span<const std::uint8_t> frame,
                        std::span<const std::uint8_t> request) {
    FrameVerdict verdict;
    verdict.request.assign(request.begin(), request.end());
    // An empty request is ruled out, as an empty frame would otherwise count as its echo.
    const bool echoesRequest = !request.empty() && std::ranges::equal(frame, request);
    // A write is answered by its own echo, so an identical frame counts as the answer here; for
    // other requests it is only the request come back.
    if (echoesRequest && request.size() > 1 && request[1] == WriteSingleRegister) {
        verdict.kind = FrameKind::WriteAnswer;
    } else if (echoesRequest) {
        verdict.kind = FrameKind::OwnRequest;
    } else if (isException(frame)) {
        verdict.kind = FrameKind::Exception;
        // The code is the third byte, just ahead of the two checksum bytes.
        verdict.exceptionCode = frame[2];
    } else if (frame.size() == PollReplyLength && isValidPollReply(frame)) {
        verdict.kind = FrameKind::PollReply;
    } else {
        verdict.kind = FrameKind::Noise;
    }
    return verdict;
}

std::string exceptionCodeText(std::uint8_t code) {
    switch (code) {
    case 0x01:
        return "illegal function";
    case 0x02:
        return "illegal data address";
    case 0x03:
        return "illegal data value";
    case 0x04:
        return "slave device failure";
    case 0x05:
        return "acknowledge";
    case 0x06:
        return "slave device busy";
    case 0x08:
        return "memory parity error";
    case 0x0A:
        return "gateway path unavailable";
    case 0x0B:
        return "gateway target device failed to respond";
    default:
        // A code without a name here is shown by its hex digits.
        return "exception " + toHexText(std::span(&code, 1));
    }
}

std::string describeFrame(const FrameVerdict& verdict, std::span<const std::uint8_t>) {
    switch (verdict.kind) {
    case FrameKind::PollReply:
        return "discarded: poll reply";
    case FrameKind::WriteAnswer: {
        const auto& r = verdict.request;
        // Register and value are each joined high byte first: bytes 01 02 00 05 read as "258 <-
        // 5".
        return "discarded: answer to the write of " + std::to_string(r[2] * 256 + r[3]) + " <- " +
               std::to_string(r[4] * 256 + r[5]);
    }
    case FrameKind::Exception:
        return "discarded: exception " + toHexText(std::span(&verdict.exceptionCode, 1)) + " (" +
               exceptionCodeText(verdict.exceptionCode) + ")";
    case FrameKind::OwnRequest:
        return "discarded: own request come back";
    // judgeFrame never gives this kind itself.
    case FrameKind::Tail:
        return "discarded: tail";
    // Leaves the switch for the final return, which also gives a kind outside the listed ones a
    // text.
    case FrameKind::Noise:
        break;
    }
    return "discarded: noise";
}

} // namespace tirno
