#!/usr/bin/env bash
# Valid replies per second when the simulator emulates the line (--baud B --bits 10, no
# turnaround): a poll cycle carries 113 characters (8 request, 105 reply) of 10 bits, so the
# line allows at most B / 1130 cycles per second. At each Delay the panel should reach
# min(1000 / Delay, that limit): within 2% wherever Delay is at or above the cycle time.
# Below it a tick does not wait for the reply before sending the next request (the
# instrument's procedure), so requests pile up and replies collide; that row is shown too.
# The rate is measured between the 3rd valid reply (the first two are "Begain"'s own poll
# and the first tick's, which comes a full start-up interval later) and the last.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
SECONDS_PER_POINT="${LINE_SECONDS:-4}"
out="$(mktemp)"
[ -n "${DISPLAY:-}" ] || start_display
echo "== Line-limited rate (simulated line, 10 bits per character)"
printf '%8s %8s %10s %10s %10s %10s %8s\n' baud delay cycle_ms expected measured deviation verdict
measure() {
    local baud="$1" delay="$2"
    local cycle limit expected polls verdict deviation rate
    cycle="$(calc "113 * 10 * 1000 / $baud")"
    limit="$(calc "$baud / 1130")"
    expected="$(calc "(1000 / $delay < $limit) ? 1000 / $delay : $limit")"
    polls="$(calc "int($SECONDS_PER_POINT * $expected) + 1")"
    start_sim --address 1 --baud "$baud" --bits 10
    "$BIN/tirno-bench-panel" --device "$SIM_DEVICE" --delay "$delay" --warmup 3 \
        --polls "$polls" --seconds "$((SECONDS_PER_POINT * 2 + 2))" >"$out" 2>/dev/null || true
    stop_sim
    rate="$(figure valid_per_s "$out")"
    rate="${rate:-0}"
    deviation="$(calc "100 * ($rate / $expected - 1)")"
    if awk "BEGIN { exit !($delay < $cycle) }"; then
        verdict="below"
    elif awk "BEGIN { exit !($deviation <= 2 && $deviation >= -2) }"; then
        verdict="met"
    else
        verdict="MISSED"
    fi
    printf '%8s %8s %10s %10s %10s %9s%% %8s\n' "$baud" "$delay" "$cycle" "$expected" "$rate" "$deviation" "$verdict"
    row "rate $baud baud, Delay $delay ms" "$rate/s" "expected $expected/s (cycle $cycle ms): $deviation% $verdict"
}
for delay in ${DELAYS_9600:-60 100 118 150 250 500}; do measure 9600 "$delay"; done
for delay in ${DELAYS_115200:-5 8 10 12 20 50}; do measure 115200 "$delay"; done
rm -f "$out"
