#!/usr/bin/env bash
# Resident set size of the panel after 1,000 and after MEMORY_POLLS valid replies (default
# 50000, about a minute; set MEMORY_POLLS=1000000 for the long run, some 20 minutes) at
# Delay 1 against the simulator answering at once. Flat means no growth per poll: the target
# allows the growth between the two readings 1% of the first (allocator noise).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
POLLS="${MEMORY_POLLS:-50000}"
out="$(mktemp)"
[ -n "${DISPLAY:-}" ] || start_display
start_sim --address 1
echo "== Memory over time: RSS after 1000 and after $POLLS valid replies (MEMORY_POLLS)"
"$BIN/tirno-bench-panel" --device "$SIM_DEVICE" --delay 1 --warmup 0 --polls "$POLLS" \
    --resident-at "1000,$POLLS" >"$out" 2>/dev/null
stop_sim
grep -E '^(resident_kib|valid_replies|wall_s)' "$out"
early="$(figure resident_kib_after_1000 "$out")"
late="$(figure "resident_kib_after_$POLLS" "$out")"
row "RSS after 1000 valid polls" "${early} KiB" ""
row "RSS after $POLLS valid polls" "${late} KiB" "growth $((late - early)) KiB"
target "RSS growth from 1000 to $POLLS valid polls" "$(calc "100 * ($late - $early) / $early")" 1 "%"
rm -f "$out"
