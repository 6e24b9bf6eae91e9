/*
 * Reads big-endian registers straight from the reply's bytes without copying them, so those bytes
 * must outlive the view.
 */
#include "register_block.h"

#include "register_map.h"

#include <algorithm>

namespace tirno {

std::size_t RegisterBlock::size() const {
    if (reply_.size() <= ReplyDataOffset) {
        return 0;
    }
    // A full 105-byte reply would give 51, counting the CRC as a register; the cap holds it at 50.
    return std::min<std::size_t>((reply_.size() - ReplyDataOffset) / 2, ReadBlockRegisterCount);
}

std::uint16_t RegisterBlock::operator[](std::size_t k) const {
    const std::size_t high = ReplyDataOffset + 2 * k;
    return static_cast<std::uint16_t>(reply_[high] << 8 | reply_[high + 1]);
}

std::uint32_t RegisterBlock::pair(std::size_t highIndex) const {
    return static_cast<std::uint32_t>((*this)[highIndex]) << 16 | (*this)[highIndex + 1];
}

} // namespace tirno
