#!/usr/bin/env bash
# Reply-to-display latency, from the moment a responder process writes a reply's 105 bytes to
# the pseudo-terminal (stamped just before the write, on the steady clock both processes
# share) to two moments in the panel's process:
#   fields written: the panel, having written the fields, begins to empty the receive buffer
#     (stamped by a facility wrapper the panel calls through);
#   drawn: the first drawing of the window after that has been flushed to the X server.
# The write is the earliest moment the last byte can be readable, so every sample errs long,
# never short. Each reply carries a sequence number that ties the stamps together; the
# display value and AD_TOTO change with every reply.
# Two runs: LATENCY_REPLIES (default 10000) at Delay 1, where replies come faster than a
# screen's frames and drawing is paced to one per frame (target: drawn within a frame, p99);
# and LATENCY_QUIET_REPLIES (default 400) at Delay 50, where every poll comes after a frame
# without drawing (target: drawn within 1 ms, p99).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
REPLIES="${LATENCY_REPLIES:-10000}"
QUIET_REPLIES="${LATENCY_QUIET_REPLIES:-400}"
out="$(mktemp)"
[ -n "${DISPLAY:-}" ] || start_display

measure() {
    local delay="$1" replies="$2" drawn_limit_us="$3" label="$4"
    echo "== Reply-to-display latency, $replies replies at Delay $delay ($label)"
    "$BIN/tirno-bench-panel" --delay "$delay" --polls "$replies" >"$out" 2>/dev/null
    grep -E '^(latency_|drawn_latency_|valid_replies|valid_per_s)' "$out"
    row "latency Delay $delay, fields written, p50 / p99" \
        "$(figure latency_us_p50 "$out") / $(figure latency_us_p99 "$out") us" \
        "$(figure latency_samples "$out") replies; max $(figure latency_us_max "$out") us"
    row "latency Delay $delay, drawn, p50 / p99" \
        "$(figure drawn_latency_us_p50 "$out") / $(figure drawn_latency_us_p99 "$out") us" \
        "$(figure drawn_latency_samples "$out") replies; max $(figure drawn_latency_us_max "$out") us"
    target "Delay $delay ($label): reply drawn, p99" "$(figure drawn_latency_us_p99 "$out")" \
        "$drawn_limit_us" " us"
}
measure 1 "$REPLIES" 16667 "faster than the screen: within a frame"
measure 50 "$QUIET_REPLIES" 1000 "after a quiet frame: within 1 ms"
rm -f "$out"
