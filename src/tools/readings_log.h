#pragma once

#include "link/traffic_event.h"
#include "protocol/reading_view.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>

namespace tirno {

// The readings log of `tirno --log-readings FILE`: one CSV record per accepted reply, its
// time, the address it came from and every decoded value as the window writes it (tenths as
// "1234.5"), under a header of the window's captions. The file is appended to, the header
// written only into a new or empty file, and each record flushed at once, so that a crash
// loses no reading already shown.
class ReadingsLog final : public TrafficObserver {
public:
    // Opens `path` for appending; false with the system's reason in `error` when it cannot.
    bool open(const QString& path, QString& error);
    void observe(const TrafficEvent& event) override;

    // "time", "address", then the captions: "显示值", "线性校正", "AD_TOTO", ..., "DS_L",
    // "ONE, upper row", ..., "THREE, lower row".
    static QStringList headerFields();
    // The record for a reply from `address` decoded into `view`, taken at `time` (ISO 8601
    // local time with milliseconds and the offset from UTC).
    static QStringList fieldsOf(const QDateTime& time, std::uint8_t address,
                                const ReadingView& view);

private:
    void write(const QStringList& fields);

    QFile file_;
};

} // namespace tirno
