// Fuzzes what the panel does with every input the serial line hands it: the reply test,
// the decoder and the texts of every decoded value. Any crash, sanitizer report or broken
// invariant below is a fault.

#include "protocol/poll_reply.h"
#include "protocol/reading_view.h"
#include "protocol/text_forms.h"

#include <cstdlib>

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void checkTenths(std::int64_t tenths) {
    const std::string text = tirno::formatTenths(tenths);
    require(text.size() >= 3 && text[text.size() - 2] == '.');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    const auto verdict = tirno::examinePollReply(input);
    require(tirno::isValidPollReply(input) == (verdict == tirno::ReplyVerdict::Accepted));
    require(verdict != tirno::ReplyVerdict::TooShort || size < 2);
    if (verdict != tirno::ReplyVerdict::Accepted) {
        return 0;
    }
    const auto view = tirno::decodeReply(input);
    require(view.has_value() == (size >= 51));
    if (!view) {
        return 0;
    }
    checkTenths(view->DisplayValue);
    checkTenths(view->LinearCorrectionValue);
    require(view->DisplayValue >= -4278190079 && view->DisplayValue <= 16777216);
    for (const std::uint64_t value : {std::uint64_t{view->AD_TOTO}, std::uint64_t{view->AD_GAIN},
                                      std::uint64_t{view->AD_OFFT}, std::uint64_t{view->mode}}) {
        require(!tirno::formatPlain(value).empty());
    }
    return 0;
}
