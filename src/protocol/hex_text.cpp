/*
 * Builds the text pair by pair, high nibble first, putting a space before each pair but the first
 * so none trails.
 */
#include "hex_text.h"

namespace tirno {

std::string toHexText(std::span<const std::uint8_t> bytes) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (const std::uint8_t b : bytes) {
        if (!text.empty()) {
            text += ' ';
        }
        text += Digits[b >> 4];
        text += Digits[b & 0x0F];
    }
    return text;
}

} // namespace tirno
