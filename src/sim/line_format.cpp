/*
 * Converts a serial line's settings between text and fields, and tells how far two of them agree.
 * Parsing splits the text at its commas first and checks the fields afterwards, so one bad field
 * rejects the whole text. One letter table serves both directions, which keeps parsed and written
 * letters in step.
 */
#include "line_format.h"

#include <array>
#include <cctype>
#include <charconv>

namespace tirno::sim {
namespace {

constexpr int LowestBaud = 50;
constexpr int HighestBaud = 4'000'000;
constexpr std::size_t FieldCount = 4;

struct ParityLetter {
    char letter;
    Parity parity;
};

constexpr std::array<ParityLetter, 5> ParityLetters{{
    {'N', Parity::None},
    {'E', Parity::Even},
    {'O', Parity::Odd},
    {'M', Parity::Mark},
    {'S', Parity::Space},
}};

std::optional<int> number(std::string_view text, int lowest, int highest) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes no leading space or plus sign and stops at the first character that does
    // not fit, so the end test refuses "8x". An overflow comes back as an error.
    if (error != std::errc{} || end != text.data() + text.size() || value < lowest ||
        value > highest) {
        return std::nullopt;
    }
    return value;
}

std::optional<Parity> parityNamed(std::string_view text) {
    if (text.size() != 1) {
        return std::nullopt;
    }
    // std::toupper is undefined for negative values other than EOF, hence the cast to unsigned
    // char.
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    for (const ParityLetter& known : ParityLetters) {
        if (known.letter == letter) {
            return known.parity;
        }
    }
    return std::nullopt;
}

} // namespace

int LineFormat::bitsPerCharacter() const {
    // 8E1 gives 1 + 8 + 1 + 1 = 11, 8N1 gives 10.
    return 1 + dataBits + (parity == Parity::None ? 0 : 1) + stopBits;
}

std::optional<LineFormat> parseLineFormat(std::string_view text) {
    std::array<std::string_view, FieldCount> fields;
    for (std::size_t i = 0; i < FieldCount; ++i) {
        const std::size_t comma = text.find(',');
        // A comma must follow the first three fields but not the fourth, so "19200,E,8" fails at
        // the third field and a trailing comma at the fourth.
        if ((comma == std::string_view::npos) != (i + 1 == FieldCount)) {
            return std::nullopt;
        }
        fields[i] = text.substr(0, comma);
        text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);
    }
    const auto baud = number(fields[0], LowestBaud, HighestBaud);
    const auto parity = parityNamed(fields[1]);
    const auto dataBits = number(fields[2], 5, 8);
    const auto stopBits = number(fields[3], 1, 2);
    if (!baud || !parity || !dataBits || !stopBits) {
        return std::nullopt;
    }
    return LineFormat{*baud, *parity, *dataBits, *stopBits};
}

std::string toText(const LineFormat& format) {
    char letter = '?';
    for (const ParityLetter& known : ParityLetters) {
        if (known.parity == format.parity) {
            letter = known.letter;
        }
    }
    return std::to_string(format.baud) + "," + letter + "," + std::to_string(format.dataBits) +
           "," + std::to_string(format.stopBits);
}

FormatMatch compareFormats(const LineFormat& sender, const LineFormat& receiver) {
    // Speed is compared first, so formats that differ in both speed and framing count as
    // OtherSpeed.
    if (sender.baud != receiver.baud) {
        return FormatMatch::OtherSpeed;
    }
    return sender == receiver ? FormatMatch::Same : FormatMatch::OtherFraming;
}

} // namespace tirno::sim
