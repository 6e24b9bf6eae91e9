#!/usr/bin/env bash
# Reply-to-display latency over LATENCY_REPLIES (default 10000) replies at Delay 1: from the
# moment a responder process writes a reply's 105 bytes to the pseudo-terminal (stamped
# just before the write, on the steady clock both processes share) to the moment the panel,
# having written the fields, begins to empty the receive buffer (stamped by a facility
# wrapper the panel calls through). The write is the earliest moment the last byte can be
# readable, so every sample errs long, never short. Each reply carries a sequence number
# that ties the two stamps together; the display value and AD_TOTO change with every reply.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
REPLIES="${LATENCY_REPLIES:-10000}"
out="$(mktemp)"
[ -n "${DISPLAY:-}" ] || start_display
echo "== Reply-to-display latency, $REPLIES replies at Delay 1"
"$BIN/tirno-bench-panel" --delay 1 --polls "$REPLIES" >"$out" 2>/dev/null
grep -E '^(latency_|valid_replies|valid_per_s)' "$out"
row "latency reply->fields written, p50" "$(figure latency_us_p50 "$out") us" "$(figure latency_samples "$out") replies"
row "latency reply->fields written, p99" "$(figure latency_us_p99 "$out") us" "target < 1000 us; max $(figure latency_us_max "$out") us"
rm -f "$out"
