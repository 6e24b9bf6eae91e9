#!/usr/bin/env bash
# Start-up and idle, the panel against cutecom (another Qt serial terminal) on the same Xvfb:
# the time from the fork to the X server mapping the program's window, the resident set a
# second later (median of STARTS runs each, default 3, the two programs alternating), and
# the panel's CPU time over IDLE_SECONDS (default 30) with the port closed and the timer
# stopped, as a share of one core, with how often its threads woke up.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
STARTS="${STARTS:-3}"
IDLE="${IDLE_SECONDS:-30}"
work="$(mktemp -d)"
[ -n "${DISPLAY:-}" ] || start_display
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "== Start-up to window mapped, RSS; idle CPU over ${IDLE} s"
for run in $(seq "$STARTS"); do
    idle=0
    [ "$run" = 1 ] && idle="$IDLE"
    "$BIN/tirno-bench-launch" --settle 1 --idle "$idle" -- "$BIN/tirno" >"$work/tirno.$run" 2>/dev/null
    "$BIN/tirno-bench-launch" --settle 1 -- cutecom >"$work/cutecom.$run" 2>/dev/null
done
for program in tirno cutecom; do
    map="$(for f in "$work/$program".*; do figure map_ms "$f"; done | median)"
    rss="$(for f in "$work/$program".*; do figure rss_kib "$f"; done | median)"
    printf '%-8s map %8s ms   RSS %8s KiB   (median of %s)\n' "$program" "$map" "$rss" "$STARTS"
    eval "${program}_map=$map ${program}_rss=$rss"
done
idle_cpu="$(figure idle_cpu_percent "$work/tirno.1")"
idle_wake="$(figure idle_wakeups_per_s "$work/tirno.1")"
echo "tirno idle over $(figure idle_s "$work/tirno.1") s: ${idle_cpu}% of a core, ${idle_wake} wake-ups/s"
row "start-up to mapped, tirno" "${tirno_map} ms" "$(calc "$tirno_map / $cutecom_map")x cutecom (${cutecom_map} ms); target <= 1x"
row "RSS after start, tirno" "${tirno_rss} KiB" "$(calc "$tirno_rss / $cutecom_rss")x cutecom (${cutecom_rss} KiB); target <= 1x"
row "idle CPU, port closed, timer stopped" "${idle_cpu}%" "over ${IDLE} s, ${idle_wake} wake-ups/s; target < 0.1%"
rm -rf "$work"
target "start-up to mapped, tirno / cutecom" "$(calc "$tirno_map / $cutecom_map")" 1 x
target "RSS after start, tirno / cutecom" "$(calc "$tirno_rss / $cutecom_rss")" 1 x
target "idle CPU, port closed, timer stopped" "$idle_cpu" 0.1 "% of a core"
