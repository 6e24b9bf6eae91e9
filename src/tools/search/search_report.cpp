#include "search_report.h"

#include "protocol/frame_verdict.h"
#include "protocol/hex_text.h"
#include "search_timing.h"

#include <QCoreApplication>
#include <span>

namespace tirno {
namespace {

struct SearchReportTexts {
    Q_DECLARE_TR_FUNCTIONS(tirno::SearchReport)
};

constexpr qint64 SecondMs = 1000;
constexpr qint64 MinuteMs = 60 * SecondMs;

QString instruments(std::size_t count) {
    return count == 1 ? SearchReportTexts::tr("1 instrument")
                      : SearchReportTexts::tr("%1 instruments").arg(count);
}

QString refusedText(const SearchSummary& summary) {
    QStringList refused;
    for (const SettingReport& report : summary.settings) {
        if (report.refused()) {
            refused << lineSettingsText(report.settings);
        }
    }
    if (refused.isEmpty()) {
        return {};
    }
    return SearchReportTexts::tr("; %1 refused by the port and skipped: %2")
        .arg(refused.size() == 1 ? SearchReportTexts::tr("1 setting")
                                 : SearchReportTexts::tr("%1 settings").arg(refused.size()),
             refused.join(QStringLiteral(", ")));
}

} // namespace

QString durationText(qint64 ms) {
    if (ms < SecondMs) {
        return SearchReportTexts::tr("%1 ms").arg(ms);
    }
    if (ms < MinuteMs) {
        return SearchReportTexts::tr("%1 s").arg(static_cast<double>(ms) / SecondMs, 0, 'f', 1);
    }
    const qint64 seconds = (ms + SecondMs / 2) / SecondMs;
    return SearchReportTexts::tr("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
}

QString foundLine(const QString& port, const FoundInstrument& instrument) {
    return QStringLiteral("FOUND %1 %2 address %3")
        .arg(port, lineSettingsText(instrument.settings))
        .arg(instrument.address);
}

QString searchStartText(const QString& port, const QString& device,
                        const std::vector<LineSettings>& plan,
                        const std::vector<std::uint8_t>& addresses) {
    const QString where = port == device ? port : QStringLiteral("%1 (%2)").arg(port, device);
    return SearchReportTexts::tr(
               "%1: %2 line %3, at each address %4; at most %5 if nothing answers")
        .arg(where)
        .arg(plan.size())
        .arg(plan.size() == 1 ? SearchReportTexts::tr("setting")
                              : SearchReportTexts::tr("settings"))
        .arg(addressesText(addresses))
        .arg(durationText(static_cast<qint64>(silentPlanMs(plan, addresses.size()))));
}

QStringList settingReportLines(const SettingReport& report) {
    const QString settings = lineSettingsText(report.settings);
    if (report.refused()) {
        return {SearchReportTexts::tr("%1: refused by the port (%2): skipped")
                    .arg(settings, report.refusedBecause)};
    }
    QStringList lines;
    const QString took = durationText(report.elapsedMs);
    if (!report.found.empty()) {
        lines << SearchReportTexts::tr("%1: %2 answered (%3)")
                     .arg(settings, instruments(report.found.size()), took);
    } else if (report.exceptions.empty()) {
        lines << SearchReportTexts::tr("%1: nothing answered (%2)").arg(settings, took);
    } else {
        lines << SearchReportTexts::tr("%1: no valid reply (%2)").arg(settings, took);
    }
    for (const auto& [address, code] : report.exceptions) {
        lines << SearchReportTexts::tr(
                     "%1: address %2 answered with exception %3 (%4): a device is "
                     "there, but it will not give the panel's registers")
                     .arg(settings)
                     .arg(address)
                     .arg(QString::fromStdString(toHexText(std::span(&code, 1))),
                          QString::fromStdString(exceptionCodeText(code)));
    }
    if (report.garbledAddresses > 0) {
        lines << SearchReportTexts::tr(
                     "%1: bytes came back at %2 of the addresses but no valid reply: "
                     "an instrument may be at another speed, parity or stop bits, "
                     "or the line is noisy")
                     .arg(settings)
                     .arg(report.garbledAddresses);
    }
    return lines;
}

QString summaryText(const QString& port, const SearchSummary& summary) {
    const QString took = durationText(summary.elapsedMs);
    QString text;
    if (!summary.found.empty()) {
        text = SearchReportTexts::tr("found %1 on %2 in %3")
                   .arg(instruments(summary.found.size()), port, took);
    } else if (!summary.failure.isEmpty()) {
        text = SearchReportTexts::tr("search of %1 ended: %2").arg(port, summary.failure);
    } else if (summary.cancelled) {
        text =
            SearchReportTexts::tr("search of %1 cancelled after %2: nothing found").arg(port, took);
    } else {
        text = SearchReportTexts::tr("no instrument answered on %1 (%2 line settings, %3)")
                   .arg(port)
                   .arg(summary.settings.size())
                   .arg(took);
    }
    if (summary.cancelled && !summary.found.empty()) {
        text += SearchReportTexts::tr(" (cancelled)");
    }
    return text + refusedText(summary);
}

} // namespace tirno
