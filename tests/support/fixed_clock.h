/*
 * Gives the same moment at every call until a test assigns another.
 */
#pragma once

#include "session/clock.h"

namespace tirno::testing {

class FixedClock final : public Clock {
public:
    QDateTime now() const override { return time; }
    QDateTime time{QDate(2026, 12, 22), QTime(9, 30, 15)};
};

} // namespace tirno::testing
