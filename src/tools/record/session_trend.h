#pragma once

#include <QtGlobal>
#include <vector>

namespace tirno {

// The lowest and highest 显示值 (in units) and AD_TOTO of the replies of one second.
struct TrendSecond {
    qint64 msecsSinceEpoch = 0; // the start of the second
    double displayLow = 0;
    double displayHigh = 0;
    double adTotoLow = 0;
    double adTotoHigh = 0;
};

// The trend of a whole session for its record, however long: one entry per second that had
// a reply, holding the second's extremes so that a spike still shows (a day is some 86,400
// entries). A reply stamped before the newest second (a clock set back) joins that second.
class SessionTrend {
public:
    void add(qint64 msecsSinceEpoch, double displayValue, double adToto);
    const std::vector<TrendSecond>& seconds() const { return seconds_; }

private:
    std::vector<TrendSecond> seconds_;
};

} // namespace tirno
