#pragma once

#include <QDateTime>

namespace tirno {

// The source of the date and time the panel shows; tests hand in a fixed one.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

} // namespace tirno
