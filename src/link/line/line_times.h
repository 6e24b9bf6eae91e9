#pragma once

// Every time the line is waited for, worked out in one place from the character time of the
// line settings and named as Modbus masters name them. Each figure is defined here once.
//
// - response time-out: the longest an instrument may take from the end of a request to the
//   first byte of its answer; a later answer counts as none.
// - turnaround: the time an instrument takes from the end of a request to its answer's first
//   byte. Small instruments of this kind take a few milliseconds, older controllers and slow
//   firmware hundreds.
// - adapter latency: what a USB adapter adds before it hands bytes over (its latency timer,
//   16 ms by default on common adapters), with a margin.
// - inter-character time-out: how long a frame whose length nothing tells may go quiet before
//   it counts as ended: an RTU frame's 3.5 characters and an adapter's latency; 3.5
//   characters alone would cut every reply from a USB adapter apart.
// - the same for a frame of known length still short of it: the line time of one full USB
//   packet and an adapter's latency, since a packet fills slower than its latency timer at
//   low speeds.
// - flood bound: a frame whose length nothing tells that never goes quiet ends after twice
//   the line time of the longest frame, with a margin.
// - exchange: a request, its answer and the silences around them, with a small margin: how
//   long the panel has always held the line for one request.

#include <cstddef>

namespace tirno {

class LineTimes {
public:
    static constexpr int AdapterLatencyMs = 20;
    // What a fast instrument takes to turn round, allowed before an instrument was heard.
    static constexpr int FastTurnaroundMs = 20;
    // A turnaround as the panel measures it (to the first byte an adapter hands over) that is
    // longer than a fast instrument's seen through an adapter's latency is late.
    static constexpr int LateTurnaroundMs = FastTurnaroundMs + AdapterLatencyMs;
    // Masters commonly wait 0.5 to 1 s; slow firmware takes up to about 500 ms.
    static constexpr int DefaultResponseTimeoutMs = 1000;
    static constexpr int ShortestResponseTimeoutMs = 10;
    static constexpr int LongestResponseTimeoutMs = 10000;

    LineTimes() = default;
    // `characterMs` 0: a link without line time, which is never waited for by time.
    explicit LineTimes(double characterMs, int responseTimeoutMs = DefaultResponseTimeoutMs)
        : characterMs_(characterMs), responseTimeoutMs_(responseTimeoutMs) {}

    double characterMs() const { return characterMs_; }
    bool timed() const { return characterMs_ > 0; }
    int responseTimeoutMs() const { return responseTimeoutMs_; }

    // The line time of `characters`, in whole ms rounded up.
    int lineMs(double characters) const;
    int interCharacterTimeoutMs() const;
    int interCharacterTimeoutShortOfLengthMs() const;
    int floodBoundMs() const;
    // The RTU silence between two frames (3.5 characters), at least 2 ms.
    int interFrameSilenceMs() const;
    int exchangeMs(std::size_t requestBytes, std::size_t answerBytes) const;
    // From a request's first byte until its answer's first byte is due, for an instrument
    // that turns round in `turnaroundMs` (capped at the response time-out), an adapter's
    // latency included.
    int firstByteDueMs(std::size_t requestBytes, int turnaroundMs) const;

private:
    double characterMs_ = 0;
    int responseTimeoutMs_ = DefaultResponseTimeoutMs;
};

} // namespace tirno
