/*
 * Turns field texts into ordered register writes. The two save functions pair each text with its
 * caption and register, and valuesThenStore converts them all or returns a refusal naming the
 * first bad field. The result is therefore a complete list or no list, which
 * WriteTransaction::queue checks before it queues anything.
 */
#include "write_lists.h"

#include "protocol/frame_byte.h"
#include "protocol/register_map.h"

namespace tirno {
namespace {

struct FieldToRegister {
    QString caption;
    QString text;
    std::uint16_t registerNumber;
};

template <std::size_t N> WriteList valuesThenStore(const std::array<FieldToRegister, N>& fields) {
    std::vector<RegisterWrite> writes;
    for (const auto& field : fields) {
        const auto value = toRegisterValue(field.text.trimmed().toStdString());
        // Returning here discards the writes collected so far, so a bad third field leaves nothing
        // of the first two to send.
        if (!value) {
            return FieldRefusal{field.caption, 0, 65535};
        }
        writes.push_back({field.registerNumber, *value});
    }
    // Store must come last: the simulator's CorrectionTable, for one, stores whatever values are
    // held at that moment, so a value written afterwards would miss it.
    writes.push_back({CommandRegister, Store});
    return writes;
}

} // namespace

WriteList commandWrites(std::uint16_t code) {
    return std::vector<RegisterWrite>{{CommandRegister, code}};
}

WriteList settingsSaveWrites(const QString& dsHigh, const QString& dsLow, const QString& baud,
                             const QString& address) {
    return valuesThenStore(std::array<FieldToRegister, 4>{{
        {QStringLiteral("DS_H"), dsHigh, DsHighRegister},
        {QStringLiteral("DS_L"), dsLow, DsLowRegister},
        {QStringLiteral("BAUD"), baud, BaudCodeRegister},
        {QStringLiteral("ADD"), address, AddressRegister},
    }});
}

WriteList correctionSaveWrites(const std::array<QString, 6>& correctionTexts) {
    std::array<FieldToRegister, 6> fields;
    // Text i goes to CorrectionRegisters[i], so the caller must pass the texts in that array's
    // order.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        fields[i] = {writtenFieldName(CorrectionRegisters[i]), correctionTexts[i],
                     CorrectionRegisters[i]};
    }
    return valuesThenStore(fields);
}

QString writtenFieldName(std::uint16_t registerNumber) {
    // Parallel to CorrectionRegisters: the search below uses one index for both, so reordering
    // either alone would mislabel fields in refusals.
    static const std::array<QString, 6> correctionCaptions{
        QStringLiteral("ONE, upper row"),   QStringLiteral("ONE, lower row"),
        QStringLiteral("TWO, upper row"),   QStringLiteral("TWO, lower row"),
        QStringLiteral("THREE, upper row"), QStringLiteral("THREE, lower row"),
    };
    switch (registerNumber) {
    case DsHighRegister:
        return QStringLiteral("DS_H");
    case DsLowRegister:
        return QStringLiteral("DS_L");
    case BaudCodeRegister:
        return QStringLiteral("BAUD");
    case AddressRegister:
        return QStringLiteral("ADD");
    case CommandRegister:
        return QStringLiteral("command");
    default:
        break;
    }
    for (std::size_t i = 0; i < CorrectionRegisters.size(); ++i) {
        if (CorrectionRegisters[i] == registerNumber) {
            return correctionCaptions[i];
        }
    }
    // An unlisted register still gets a readable name, such as "register 99".
    return QStringLiteral("register %1").arg(registerNumber);
}

std::optional<std::uint16_t> gatherCode(const std::array<bool, 5>& rangeTicked) {
    // The lowest ticked index wins: with the second and fourth boxes ticked, the result is
    // Gather[1].
    for (std::size_t i = 0; i < rangeTicked.size(); ++i) {
        if (rangeTicked[i]) {
            return Gather[i];
        }
    }
    return std::nullopt;
}

} // namespace tirno
