#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tirno::sim {

enum class Parity { None, Even, Odd, Mark, Space };

// A serial line's speed and character frame: what both ends must agree on before either
// understands the other.
struct LineFormat {
    int baud = 9600;
    Parity parity = Parity::None;
    int dataBits = 8; // 5..8
    int stopBits = 1; // 1 or 2

    // The bits one character takes on the line: start, data, parity, stop.
    int bitsPerCharacter() const;

    friend bool operator==(const LineFormat&, const LineFormat&) = default;
};

// Reads "baud,parity,data bits,stop bits" as the panel writes its settings ("19200,E,8,1"):
// a baud rate of 50 to 4000000, a parity letter N, E, O, M or S (either case), 5 to 8 data
// bits and 1 or 2 stop bits. std::nullopt for anything else.
std::optional<LineFormat> parseLineFormat(std::string_view text);

// The format as parseLineFormat reads it, e.g. "19200,E,8,1".
std::string toText(const LineFormat& format);

// How a character sent in one format fares with a receiver set to another.
enum class FormatMatch {
    Same,
    OtherSpeed,   // the receiver samples at the wrong moments: nothing but garbage
    OtherFraming, // the same speed, other parity, data or stop bits: characters shifted
};

FormatMatch compareFormats(const LineFormat& sender, const LineFormat& receiver);

} // namespace tirno::sim
