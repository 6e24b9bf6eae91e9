/*
 * Turns the registers of a reply into a ReadingView. Two of the paired values pass through
 * applySignRule; the other fields are taken as they stand.
 */
#include "reading_view.h"
#include "register_block.h"

namespace tirno {

std::int64_t applySignRule(std::uint32_t pairValue) {
    constexpr std::uint32_t PositiveBound = 0x1000000;
    constexpr std::int64_t Modulus = std::int64_t{1} << 32;
    // The bound itself stays positive: 0x1000000 gives 16777216, while 0xFFFFFFFF gives -1. The
    // subtraction is done in 64 bits, so it cannot wrap.
    return pairValue > PositiveBound ? std::int64_t{pairValue} - Modulus : std::int64_t{pairValue};
}

std::optional<ReadingView> decodeReply(std::span<const std::uint8_t> reply) {
    const RegisterBlock r(reply);
    // Checked before any register is read, so a short reply gives no view rather than a partly
    // filled one.
    if (r.size() < block::DecodedRegisterCount) {
        return std::nullopt;
    }
    ReadingView view;
    view.DisplayValue = applySignRule(r.pair(block::DisplayValueHigh));
    view.AD_TOTO = r.pair(block::AdTotoHigh);
    view.AD_GAIN = r.pair(block::AdGainHigh);
    view.AD_OFFT = r.pair(block::AdOfftHigh);
    view.LinearCorrectionValue = applySignRule(r.pair(block::LinearCorrectionHigh));
    view.frequ = r[block::Frequ];
    view.mode = r[block::Mode];
    view.BAUD = r[block::BaudCode];
    view.ADD = r[block::Address];
    view.DS_H = r[block::DsHigh];
    view.DS_L = r[block::DsLow];
    for (std::size_t i = 0; i < CorrectionValueCount; ++i) {
        view.corrections[i] = r[block::FirstCorrection + i];
    }
    return view;
}

} // namespace tirno
