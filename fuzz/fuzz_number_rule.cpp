// Fuzzes the number rule every text field is read by: whatever is typed or pasted, it must
// give a defined result, and the byte and register conversions must never let a value
// outside their range through.

#include "protocol/frame_byte.h"
#include "protocol/number_rule.h"

#include <cstdlib>
#include <string_view>

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto number = tirno::readRoundedNumber(text);
    const auto byte = tirno::toFrameByte(text);
    const auto value = tirno::toRegisterValue(text);
    require(byte.has_value() == (number && *number >= 0 && *number <= 255));
    require(value.has_value() == (number && *number >= 0 && *number <= 65535));
    if (byte) {
        require(*byte == *number);
    }
    if (value) {
        require(*value == *number);
    }
    return 0;
}
