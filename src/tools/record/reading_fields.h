#pragma once

// The values of one reply by the captions the panel shows them under, in the window's
// order, with the register each settings and correction field is written to: what the
// record compares, checks and reports.

#include "protocol/reading_view.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <span>

namespace tirno {

struct ReadingField {
    enum class Group { Live, Settings, Correction };

    // UTF-8: "显示值", "AD_TOTO", "DS_H", "ONE, upper row", ...: the name in the log's header
    // and the record's JSON, whatever the panel's language; the report shows it translated
    // in ReadingFieldContext.
    const char* caption;
    Group group;
    bool tenths; // counted in tenths, shown as "1234.5"
    // The register a command writes this value to, when one does.
    std::optional<std::uint16_t> writtenRegister;
    // The value as the reply holds it (tenths as counts of tenths).
    std::int64_t (*rawValueOf)(const ReadingView&);

    QString name() const { return QString::fromUtf8(caption); }
    // In the window's units: tenths divided by 10.
    double valueOf(const ReadingView& view) const;
    // As the window writes it: "1234.5", "4294967295".
    QString textOf(const ReadingView& view) const;
};

// The translation context of the captions.
inline constexpr auto ReadingFieldContext = "tirno::ReadingFields";

std::span<const ReadingField> readingFields();

// The field whose value a write to `registerNumber` sets; nullptr for the command register
// and any other.
const ReadingField* fieldWrittenBy(std::uint16_t registerNumber);

} // namespace tirno
