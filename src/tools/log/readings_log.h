#pragma once

#include "link/traffic/appended_file.h"
#include "link/traffic/traffic_event.h"
#include "protocol/reading_view.h"

#include <QDateTime>
#include <QStringList>

namespace tirno {

// The readings log of `tirno --log-readings FILE`: one CSV record per accepted reply, its
// time, the address it came from and every decoded value as the reply carries it, in the
// window's texts (tenths as "1234.5"), under a header of the window's captions. The settings
// and correction columns hold each reply's values, also where the window shows them only
// after a refresh. The file is appended to, the header written only into a new or empty
// file, and each record written at once, so that a crash loses no reading already shown. A
// record that cannot be written is told through the notice, as AppendedFile tells it.
class ReadingsLog final : public TrafficObserver {
public:
    ReadingsLog();

    // Opens `path` for appending and writes UTF-8's byte order mark and the header into an
    // empty file; false with a sentence in `error` when the path is empty, a directory,
    // cannot be opened for appending, or the header cannot be written.
    bool open(const QString& path, QString& error);
    void setNotice(FileNotice notice) { file_.setNotice(std::move(notice)); }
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

    AppendedFile file_;
};

} // namespace tirno
