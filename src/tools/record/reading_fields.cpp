#include "reading_fields.h"

#include "protocol/register_map.h"
#include "protocol/text_forms.h"

#include <array>

namespace tirno {
namespace {

using Group = ReadingField::Group;

template <std::size_t Index> std::int64_t correction(const ReadingView& view) {
    return view.corrections[Index];
}

const std::array<ReadingField, 17> Fields{{
    {"显示值", Group::Live, true, std::nullopt,
     [](const ReadingView& v) -> std::int64_t { return v.DisplayValue; }},
    {"线性校正", Group::Live, true, std::nullopt,
     [](const ReadingView& v) -> std::int64_t { return v.LinearCorrectionValue; }},
    {"AD_TOTO", Group::Live, false, std::nullopt,
     [](const ReadingView& v) -> std::int64_t { return v.AD_TOTO; }},
    {"AD_GAIN", Group::Live, false, std::nullopt,
     [](const ReadingView& v) -> std::int64_t { return v.AD_GAIN; }},
    {"AD_OFFT", Group::Live, false, std::nullopt,
     [](const ReadingView& v) -> std::int64_t { return v.AD_OFFT; }},
    {"frequ", Group::Live, false, std::nullopt,
     [](const ReadingView& v) -> std::int64_t { return v.frequ; }},
    {"mode", Group::Live, false, std::nullopt,
     [](const ReadingView& v) -> std::int64_t { return v.mode; }},
    {"BAUD", Group::Settings, false, BaudCodeRegister,
     [](const ReadingView& v) -> std::int64_t { return v.BAUD; }},
    {"ADD", Group::Settings, false, AddressRegister,
     [](const ReadingView& v) -> std::int64_t { return v.ADD; }},
    {"DS_H", Group::Settings, false, DsHighRegister,
     [](const ReadingView& v) -> std::int64_t { return v.DS_H; }},
    {"DS_L", Group::Settings, false, DsLowRegister,
     [](const ReadingView& v) -> std::int64_t { return v.DS_L; }},
    {"ONE, upper row", Group::Correction, false, CorrectionRegisters[0], &correction<0>},
    {"ONE, lower row", Group::Correction, false, CorrectionRegisters[1], &correction<1>},
    {"TWO, upper row", Group::Correction, false, CorrectionRegisters[2], &correction<2>},
    {"TWO, lower row", Group::Correction, false, CorrectionRegisters[3], &correction<3>},
    {"THREE, upper row", Group::Correction, false, CorrectionRegisters[4], &correction<4>},
    {"THREE, lower row", Group::Correction, false, CorrectionRegisters[5], &correction<5>},
}};

} // namespace

double ReadingField::valueOf(const ReadingView& view) const {
    const auto raw = static_cast<double>(rawValueOf(view));
    return tenths ? raw / 10.0 : raw;
}

QString ReadingField::textOf(const ReadingView& view) const {
    const std::int64_t raw = rawValueOf(view);
    return QString::fromStdString(tenths ? formatTenths(raw)
                                         : formatPlain(static_cast<std::uint64_t>(raw)));
}

std::span<const ReadingField> readingFields() {
    return Fields;
}

const ReadingField* fieldWrittenBy(std::uint16_t registerNumber) {
    for (const ReadingField& field : Fields) {
        if (field.writtenRegister == registerNumber) {
            return &field;
        }
    }
    return nullptr;
}

} // namespace tirno
