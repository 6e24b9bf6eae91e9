#include "settled_watch.h"

#include <algorithm>
#include <cmath>

namespace tirno {

void SettledWatch::restart(const SettledCriterion& criterion) {
    criterion_ = criterion;
    window_.clear();
    firstMsecs_.reset();
    belowSince_.reset();
    anchorSums();
}

void SettledWatch::add(qint64 msecs, double value) {
    if (!window_.empty() && msecs < window_.back().msecs) {
        restart();
    }
    if (!firstMsecs_) {
        firstMsecs_ = msecs;
    }
    window_.push_back({msecs, value});
    sum_ += value - anchor_;
    squares_ += (value - anchor_) * (value - anchor_);
    while (window_.front().msecs < msecs - criterion_.spanMs) {
        const double left = window_.front().value - anchor_;
        sum_ -= left;
        squares_ -= left * left;
        window_.pop_front();
        ++leftSinceAnchor_;
    }
    if (leftSinceAnchor_ >= window_.size()) {
        anchorSums();
    }

    const auto deviation = standardDeviation();
    if (deviation && *deviation < criterion_.threshold) {
        if (!belowSince_) {
            belowSince_ = msecs;
        }
    } else {
        belowSince_.reset();
    }
}

std::optional<double> SettledWatch::standardDeviation() const {
    if (window_.size() < 2 || window_.back().msecs - *firstMsecs_ < criterion_.spanMs) {
        return std::nullopt;
    }
    const auto count = static_cast<double>(window_.size());
    const double mean = sum_ / count;
    return std::sqrt(std::max(squares_ / count - mean * mean, 0.0));
}

bool SettledWatch::settled() const {
    return belowSince_ && window_.back().msecs - *belowSince_ >= criterion_.holdMs;
}

void SettledWatch::anchorSums() {
    anchor_ = window_.empty() ? 0 : window_.front().value;
    sum_ = 0;
    squares_ = 0;
    for (const Reading& reading : window_) {
        sum_ += reading.value - anchor_;
        squares_ += (reading.value - anchor_) * (reading.value - anchor_);
    }
    leftSinceAnchor_ = 0;
}

} // namespace tirno
