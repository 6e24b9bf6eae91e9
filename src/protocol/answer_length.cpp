#include "answer_length.h"

#include "requests.h"

#include <algorithm>

namespace tirno {
namespace {

constexpr std::size_t RequestLength = 8;
// Address, function and the first byte after it tell a returning read request from its
// reply; the two agree on the first two.
constexpr std::size_t EchoWitnessBytes = 3;

// A frame that follows no request of ours tells its own length, as a reply would: by its
// function code, and a read reply by its byte count.
std::optional<std::size_t> lengthTold(std::span<const std::uint8_t> head) {
    const std::uint8_t function = head[1] & static_cast<std::uint8_t>(~ExceptionFlag);
    if (function != ReadHoldingRegisters && function != WriteSingleRegister) {
        return std::nullopt; // not a function of ours: noise tells nothing
    }
    if ((head[1] & ExceptionFlag) != 0) {
        return ExceptionReplyLength;
    }
    if (function == WriteSingleRegister) {
        return RequestLength;
    }
    if (head.size() < 3) {
        return std::nullopt;
    }
    return 5 + std::size_t{head[2]};
}

} // namespace

std::size_t answerLength(std::span<const std::uint8_t> request) {
    if (request.size() != RequestLength) {
        return 0;
    }
    switch (request[1]) {
    case ReadHoldingRegisters:
        return 5 + 2 * (request[4] * 256U + request[5]);
    case WriteSingleRegister:
        return RequestLength;
    default:
        return 0;
    }
}

std::optional<std::size_t> expectedFrameLength(std::span<const std::uint8_t> request,
                                               std::span<const std::uint8_t> head) {
    if (head.size() < 2) {
        return std::nullopt;
    }
    if (request.size() != RequestLength) {
        return lengthTold(head);
    }
    const std::uint8_t function = request[1];
    if (head[1] == (function | ExceptionFlag)) {
        return ExceptionReplyLength;
    }
    // An answer of another kind is not this request's (a late answer to the one before): it
    // tells its own length; only what tells nothing is framed as this request's answer.
    if (head[1] != function) {
        if (head[1] == ReadHoldingRegisters && head.size() < 3) {
            return std::nullopt; // its byte count is next
        }
        if (const auto told = lengthTold(head)) {
            return told;
        }
    }
    switch (function) {
    case WriteSingleRegister:
        return RequestLength;
    case ReadHoldingRegisters: {
        if (head.size() < EchoWitnessBytes) {
            return std::nullopt;
        }
        if (std::equal(head.begin(), head.begin() + EchoWitnessBytes, request.begin())) {
            return RequestLength;
        }
        return answerLength(request);
    }
    default:
        return std::nullopt;
    }
}

} // namespace tirno
