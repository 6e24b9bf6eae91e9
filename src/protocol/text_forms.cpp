#include "text_forms.h"

namespace tirno {

std::string formatTenths(std::int64_t tenths) {
    // Negating in unsigned arithmetic keeps the most negative value defined.
    const std::uint64_t magnitude =
        tenths < 0 ? 0 - static_cast<std::uint64_t>(tenths) : static_cast<std::uint64_t>(tenths);
    std::string text = tenths < 0 ? "-" : "";
    text += std::to_string(magnitude / 10);
    text += '.';
    text += static_cast<char>('0' + magnitude % 10);
    return text;
}

std::string formatPlain(std::uint64_t value) {
    return std::to_string(value);
}

} // namespace tirno
