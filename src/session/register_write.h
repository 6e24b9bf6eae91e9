#pragma once

#include <QString>
#include <cstdint>
#include <variant>
#include <vector>

namespace tirno {

// One single-register write (function 6) of a command.
struct RegisterWrite {
    std::uint16_t registerNumber;
    std::uint16_t value;
    friend bool operator==(const RegisterWrite&, const RegisterWrite&) = default;
};

// A field whose number does not fit the register (or frame byte) it is meant for; the
// command it belongs to sends nothing at all.
struct FieldRefusal {
    QString field; // the caption the technician sees, e.g. "DS_L" or "ONE, upper row"
    int lowest;
    int highest;
    friend bool operator==(const FieldRefusal&, const FieldRefusal&) = default;
};

// The writes of one command in order, or why they cannot be made.
using WriteList = std::variant<std::vector<RegisterWrite>, FieldRefusal>;

} // namespace tirno
