#!/usr/bin/env bash
# Valid replies per second when the simulator emulates the line (--baud B --bits 10, no
# turnaround): a poll cycle carries 113 characters (8 request, 105 reply) of 10 bits, so at
# or above the cycle time (1130 bit times) the panel should reach 1000 / Delay, within 2%.
# Below it the panel keeps one request outstanding, as a serial-line master must: a tick's
# poll waits until the previous reply has come, so each cycle carries one request and its
# reply, and the rate is the line's own limit for a master that waits, B / 1130 (113
# characters of 10 bits each). Those rows are labelled line-limited and held to that limit,
# within 2%.
# The rate is measured between the 3rd valid reply (the first two are "Begain"'s own poll
# and the first tick's, which comes a full start-up interval later) and the last.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
SECONDS_PER_POINT="${LINE_SECONDS:-4}"
out="$(mktemp)"
[ -n "${DISPLAY:-}" ] || start_display
echo "== Line-limited rate (simulated line, 10 bits per character)"
printf '%8s %8s %10s %13s %10s %10s %10s %8s\n' baud delay cycle_ms bound expected measured deviation verdict
measure() {
    local baud="$1" delay="$2"
    local cycle expected polls verdict deviation rate regime
    cycle="$(calc "113 * 10 * 1000 / $baud")"
    if awk "BEGIN { exit !($delay < $cycle) }"; then
        regime="line-limited"
        expected="$(calc "$baud / 1130")"
    else
        regime="Delay"
        expected="$(calc "1000 / $delay")"
    fi
    polls="$(calc "int($SECONDS_PER_POINT * $expected) + 1")"
    start_sim --address 1 --baud "$baud" --bits 10
    "$BIN/tirno-bench-panel" --device "$SIM_DEVICE" --delay "$delay" --warmup 3 \
        --polls "$polls" --seconds "$((SECONDS_PER_POINT * 2 + 2))" >"$out" 2>/dev/null || true
    stop_sim
    rate="$(figure valid_per_s "$out")"
    rate="${rate:-0}"
    deviation="$(calc "100 * ($rate / $expected - 1)")"
    if awk "BEGIN { exit !($deviation <= 2 && $deviation >= -2) }"; then
        verdict="met"
    else
        verdict="MISSED"
    fi
    printf '%8s %8s %10s %13s %10s %10s %9s%% %8s\n' "$baud" "$delay" "$cycle" "$regime" "$expected" "$rate" "$deviation" "$verdict"
    if [ "$regime" = "line-limited" ]; then
        row "rate $baud baud, Delay $delay ms" "$rate/s" "line-limited: the line's limit $expected/s (cycle $cycle ms): $deviation% $verdict"
    else
        row "rate $baud baud, Delay $delay ms" "$rate/s" "expected 1000/Delay = $expected/s (cycle $cycle ms): $deviation% $verdict"
    fi
}
for delay in ${DELAYS_9600:-60 100 118 150 250 500}; do measure 9600 "$delay"; done
for delay in ${DELAYS_115200:-5 8 10 12 20 50}; do measure 115200 "$delay"; done
rm -f "$out"
