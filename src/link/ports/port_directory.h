#pragma once

#include <QString>
#include <array>
#include <optional>

namespace tirno {

// Which device each entry "COM1".."COM6" of the Port list opens. By default entry N is
// COMN on Windows and /dev/ttyS<N-1> elsewhere; `--com N=DEVICE` maps an entry to any
// device, such as /dev/ttyUSB0 or a stable /dev/serial/by-id/ path.
class PortDirectory {
public:
    static constexpr int EntryCount = 6;

    PortDirectory();

    // The device of entry `number` (1..6).
    QString deviceFor(int number) const;
    void map(int number, const QString& device);

    // Parses "N=DEVICE" as given to --com; std::nullopt unless N is 1..6 and DEVICE is not
    // empty.
    static std::optional<std::pair<int, QString>> parseMapping(const QString& text);

private:
    std::array<QString, EntryCount> devices_;
};

} // namespace tirno
