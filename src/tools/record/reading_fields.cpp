#include "reading_fields.h"

#include "protocol/register_map.h"
#include "protocol/text_forms.h"

#include <QCoreApplication>
#include <array>

namespace tirno {
namespace {

using Group = ReadingField::Group;

template <std::size_t Index> std::int64_t correction(const ReadingView& view) {
    return view.corrections[Index];
}

const std::array<ReadingField, 17> Fields{{
    {QT_TRANSLATE_NOOP("tirno::ReadingFields", "显示值"), Group::Live, true, std::nullopt,
     [](const ReadingView& v) -> std::int64_t { return v.DisplayValue; }},
    {QT_TRANSLATE_NOOP("tirno::ReadingFields", "线性校正"), Group::Live, true, std::nullopt,
     [](const ReadingView& v) -> std::int64_t { return v.LinearCorrectionValue; }},
    {QT_TRANSLATE_NOOP("tirno::ReadingFields", "AD_TOTO"), Group::Live, false, std::nullopt,
     [](const ReadingView& v) -> std::int64_t { return v.AD_TOTO; }},
    {QT_TRANSLATE_NOOP("tirno::ReadingFields", "AD_GAIN"), Group::Live, false, std::nullopt,
     [](const ReadingView& v) -> std::int64_t { return v.AD_GAIN; }},
    {QT_TRANSLATE_NOOP("tirno::ReadingFields", "AD_OFFT"), Group::Live, false, std::nullopt,
     [](const ReadingView& v) -> std::int64_t { return v.AD_OFFT; }},
    {QT_TRANSLATE_NOOP("tirno::ReadingFields", "frequ"), Group::Live, false, std::nullopt,
     [](const ReadingView& v) -> std::int64_t { return v.frequ; }},
    {QT_TRANSLATE_NOOP("tirno::ReadingFields", "mode"), Group::Live, false, std::nullopt,
     [](const ReadingView& v) -> std::int64_t { return v.mode; }},
    {QT_TRANSLATE_NOOP("tirno::ReadingFields", "BAUD"), Group::Settings, false, BaudCodeRegister,
     [](const ReadingView& v) -> std::int64_t { return v.BAUD; }},
    {QT_TRANSLATE_NOOP("tirno::ReadingFields", "ADD"), Group::Settings, false, AddressRegister,
     [](const ReadingView& v) -> std::int64_t { return v.ADD; }},
    {QT_TRANSLATE_NOOP("tirno::ReadingFields", "DS_H"), Group::Settings, false, DsHighRegister,
     [](const ReadingView& v) -> std::int64_t { return v.DS_H; }},
    {QT_TRANSLATE_NOOP("tirno::ReadingFields", "DS_L"), Group::Settings, false, DsLowRegister,
     [](const ReadingView& v) -> std::int64_t { return v.DS_L; }},
    {QT_TRANSLATE_NOOP("tirno::ReadingFields", "ONE, upper row"), Group::Correction, false,
     CorrectionRegisters[0], &correction<0>},
    {QT_TRANSLATE_NOOP("tirno::ReadingFields", "ONE, lower row"), Group::Correction, false,
     CorrectionRegisters[1], &correction<1>},
    {QT_TRANSLATE_NOOP("tirno::ReadingFields", "TWO, upper row"), Group::Correction, false,
     CorrectionRegisters[2], &correction<2>},
    {QT_TRANSLATE_NOOP("tirno::ReadingFields", "TWO, lower row"), Group::Correction, false,
     CorrectionRegisters[3], &correction<3>},
    {QT_TRANSLATE_NOOP("tirno::ReadingFields", "THREE, upper row"), Group::Correction, false,
     CorrectionRegisters[4], &correction<4>},
    {QT_TRANSLATE_NOOP("tirno::ReadingFields", "THREE, lower row"), Group::Correction, false,
     CorrectionRegisters[5], &correction<5>},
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
