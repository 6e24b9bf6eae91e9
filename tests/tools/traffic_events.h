#pragma once

// Traffic events as the tap hands them to its observers, built from documented frames and
// libmodbus-written replies, each input with the verdict the panel gives it.

#include "fixtures/hex.h"
#include "link/traffic/traffic_event.h"

#include <QDateTime>

namespace tirno::testing {

inline constexpr const char* PollRequest = "FF 03 00 14 00 32 91 C5";
inline constexpr const char* TareWrite = "FF 06 00 0A 00 0B FD D1";

// A fixed moment, so that times in rows and records can be written out in the test.
inline QDateTime moment(qint64 msecsAfter = 0) {
    return QDateTime(QDate(2026, 12, 22), QTime(8, 30, 15, 123)).addMSecs(msecsAfter);
}

inline TrafficEvent eventOf(TrafficKind kind, const std::string& hex = {}, QString text = {},
                            const QDateTime& time = moment()) {
    return {kind, time, fromHex(hex), {}, std::move(text), {}};
}

inline TrafficEvent receivedOf(const std::string& hex, const QDateTime& time = moment()) {
    auto bytes = fromHex(hex);
    InputVerdict verdict = judgeInput(bytes);
    return {TrafficKind::Received, time, std::move(bytes), std::move(verdict), {}, {}};
}

// The reply with its last CRC byte spoiled.
inline std::string withBadCrc(const std::string& hex) {
    std::string spoiled = hex;
    spoiled.back() = spoiled.back() == '0' ? '1' : '0';
    return spoiled;
}

} // namespace tirno::testing
