#pragma once

// The search's progress and outcome in words, the same for `tirno --scan` and the find
// window.

#include "instrument_search.h"

#include <QString>
#include <QStringList>

namespace tirno {

// "850 ms", "11.2 s", "4 min 12 s".
QString durationText(qint64 ms);

// "FOUND COM1 19200,N,8,1 address 7": one instrument, `port` as the technician named it.
QString foundLine(const QString& port, const FoundInstrument& instrument);

// What the search is about to do: "COM1 (/dev/pts/4): 22 line settings, at each address
// 255 then 1 to 247; at most 4 min 12 s if nothing answers".
QString searchStartText(const QString& port, const QString& device,
                        const std::vector<LineSettings>& plan,
                        const std::vector<std::uint8_t>& addresses = searchAddresses());

// One setting, e.g. "9600,E,8,1: refused by the port (Invalid argument): skipped",
// "9600,N,8,1: nothing answered (11.2 s)"; a setting with garbled bytes or exceptions gets
// a line for each.
QStringList settingReportLines(const SettingReport& report);

// The last word: what was found, or that nothing was, or why the search ended, and the
// settings the port refused.
QString summaryText(const QString& port, const SearchSummary& summary);

} // namespace tirno
