/*
 * Settles an input in two stages, the reply test and then the decoding, and words the result.
 * judgeInput stops at the first stage that fails, so a reading exists only after both pass.
 */
#include "input_verdict.h"

#include "hex_text.h"

namespace tirno {

InputVerdict judgeInput(std::span<const std::uint8_t> input) {
    switch (examinePollReply(input)) {
    case ReplyVerdict::Accepted:
        break;
    case ReplyVerdict::TooShort:
        return {InputOutcome::TooShort, std::nullopt};
    case ReplyVerdict::WrongFunction:
        return {InputOutcome::WrongFunction, std::nullopt};
    case ReplyVerdict::BadCrc:
        return {InputOutcome::BadCrc, std::nullopt};
    }
    // The reply test ignores length, so a five-byte input with a matching CRC gets this far and
    // fails here.
    auto reading = decodeReply(input);
    if (!reading) {
        return {InputOutcome::TooShortToDecode, std::nullopt};
    }
    return {InputOutcome::Accepted, reading};
}

std::string describeVerdict(const InputVerdict& verdict, std::span<const std::uint8_t> input) {
    switch (verdict.outcome) {
    case InputOutcome::Accepted:
        return "accepted";
    case InputOutcome::WrongFunction:
        // WrongFunction is given only to inputs of two bytes or more, so position 1 exists.
        return "rejected: function code " + toHexText(input.subspan(1, 1));
    case InputOutcome::BadCrc:
        return "rejected: CRC";
    case InputOutcome::TooShort:
    case InputOutcome::TooShortToDecode:
        break;
    }
    return "rejected: too short (" + std::to_string(input.size()) + " bytes)";
}

} // namespace tirno
