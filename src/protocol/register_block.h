#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tirno {

// The registers carried by a poll reply: block register k stands at positions 3 + 2k (high
// byte) and 4 + 2k (low byte). A view over the reply's bytes; it never reads past their end.
class RegisterBlock {
public:
    explicit RegisterBlock(std::span<const std::uint8_t> reply) : reply_(reply) {}

    // How many registers the reply holds completely (at most 50, fewer for a short input).
    std::size_t size() const;

    // Block register k; k must be below size().
    std::uint16_t operator[](std::size_t k) const;

    // Registers k and k + 1 as one 32-bit value, the high word at k; k + 1 below size().
    std::uint32_t pair(std::size_t highIndex) const;

private:
    std::span<const std::uint8_t> reply_;
};

} // namespace tirno
