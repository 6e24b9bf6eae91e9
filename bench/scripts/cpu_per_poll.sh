#!/usr/bin/env bash
# CPU time per valid reply, side by side against one simulator that answers at once over a
# pseudo-terminal (no line time, so nothing but the masters' own speed bounds the rate):
#   the panel, a real window drawing under Xvfb, at Delay 1 and at Delay 10, with the
#   window never shown at Delay 1 and 10, and at Delay 1 with the traffic monitor open;
#   mbpoll reading the same 50 registers with its shortest pause (-l 10);
#   a bare libmodbus read loop.
# The panel and the loop measure their own process (getrusage, all threads) over a window of
# valid replies after a warm-up; with the window shown the panel also reads the X server's
# CPU time over the same window (/proc), which drawing costs on the server's side. mbpoll is
# measured by wait4 over its whole life; the same for a one-poll run (-1) is subtracted,
# which leaves the cost of the polls themselves. The targets are ratios to mbpoll's figure.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
POLLS="${CPU_POLLS:-5000}"
MBPOLL_POLLS="${MBPOLL_POLLS:-1000}"
work="$(mktemp -d)"

[ -n "${DISPLAY:-}" ] || start_display
start_sim --address 1

echo "== CPU per valid poll (simulator answering at once on $SIM_DEVICE)"
x_server=()
[ -n "${XVFB_PID:-}" ] && x_server=(--x-server-pid "$XVFB_PID")
"$BIN/tirno-bench-panel" --device "$SIM_DEVICE" --delay 1 --polls "$POLLS" "${x_server[@]}" \
    >"$work/d1" 2>/dev/null
"$BIN/tirno-bench-panel" --device "$SIM_DEVICE" --delay 10 --polls "$((POLLS / 5))" \
    "${x_server[@]}" >"$work/d10" 2>/dev/null
# The same poll cycle with the window never shown: what polling costs without the drawing.
"$BIN/tirno-bench-panel" --device "$SIM_DEVICE" --delay 1 --polls "$POLLS" --hidden \
    >"$work/hidden" 2>/dev/null
"$BIN/tirno-bench-panel" --device "$SIM_DEVICE" --delay 10 --polls "$((POLLS / 5))" --hidden \
    >"$work/hidden10" 2>/dev/null
# The traffic monitor beside the shown window, at the fastest poll: what watching the line costs.
"$BIN/tirno-bench-panel" --device "$SIM_DEVICE" --delay 1 --polls "$POLLS" --monitor \
    "${x_server[@]}" >"$work/monitor" 2>/dev/null
mbpoll_args=(-m rtu -a 1 -b 9600 -d 8 -s 1 -P none -t 4 -r 21 -c 50 -o 1)
"$BIN/tirno-bench-until" "[70]:" "$MBPOLL_POLLS" "$work/mb.out" -- \
    mbpoll "${mbpoll_args[@]}" -l 10 "$SIM_DEVICE" >"$work/mb"
"$BIN/tirno-bench-until" "[70]:" 1 "$work/mb1.out" -- \
    mbpoll "${mbpoll_args[@]}" -1 "$SIM_DEVICE" >"$work/mb1"
"$BIN/tirno-bench-modbus-loop" "$SIM_DEVICE" "$POLLS" >"$work/loop"
stop_sim

mb_received="$(sed -n 's/.*transmitted, \([0-9]*\) received.*/\1/p' "$work/mb.out")"
mb_cpu="$(calc "$(figure user_s "$work/mb") + $(figure sys_s "$work/mb")")"
mb_start="$(calc "$(figure user_s "$work/mb1") + $(figure sys_s "$work/mb1")")"
mbpoll_us="$(calc "($mb_cpu - $mb_start) * 1e6 / ($mb_received - 1)")"
d1_us="$(figure cpu_us_per_valid "$work/d1")"
d10_us="$(figure cpu_us_per_valid "$work/d10")"
loop_us="$(figure cpu_us_per_valid "$work/loop")"

printf '%-26s %10s %10s %10s %12s %10s %10s\n' master valid user_s sys_s "us/valid" "valid/s" "X us/valid"
panel_line() {
    printf '%-26s %10s %10s %10s %12s %10s %10s\n' "$1" "$(figure valid_replies "$2")" \
        "$(figure user_s "$2")" "$(figure sys_s "$2")" "$(figure cpu_us_per_valid "$2")" \
        "$(figure valid_per_s "$2")" "$(figure x_server_cpu_us_per_valid "$2")"
}
panel_line "panel, Delay 1" "$work/d1"
panel_line "panel, Delay 10" "$work/d10"
panel_line "panel hidden, Delay 1" "$work/hidden"
panel_line "panel hidden, Delay 10" "$work/hidden10"
panel_line "panel + monitor, Delay 1" "$work/monitor"
printf '%-26s %10s %10s %10s %12s %10s\n' "mbpoll -l 10 (whole run)" "$mb_received" \
    "$(figure user_s "$work/mb")" "$(figure sys_s "$work/mb")" "$mbpoll_us" "-"
printf '%-26s %10s %10s %10s\n' "mbpoll -1 (start-up)" 1 "$(figure user_s "$work/mb1")" "$(figure sys_s "$work/mb1")"
printf '%-26s %10s %10s %10s %12s %10s\n' "bare libmodbus loop" "$(figure valid_replies "$work/loop")" \
    "$(figure user_s "$work/loop")" "$(figure sys_s "$work/loop")" "$loop_us" \
    "$(calc "$(figure valid_replies "$work/loop") / $(figure wall_s "$work/loop")")"

hidden1_us="$(figure cpu_us_per_valid "$work/hidden")"
hidden10_us="$(figure cpu_us_per_valid "$work/hidden10")"
x_note() {
    local x
    x="$(figure x_server_cpu_us_per_valid "$1")"
    if [ -n "$x" ]; then echo "; X server beside it $x us ($(calc "$x / $mbpoll_us")x mbpoll)"; fi
}
row "CPU/valid poll, panel Delay 1" "${d1_us} us" "$(calc "$d1_us / $mbpoll_us")x mbpoll, $(calc "$d1_us / $loop_us")x bare loop$(x_note "$work/d1")"
row "CPU/valid poll, panel Delay 10" "${d10_us} us" "$(calc "$d10_us / $mbpoll_us")x mbpoll$(x_note "$work/d10")"
row "CPU/valid poll, panel hidden Delay 1" "${hidden1_us} us" "$(calc "$hidden1_us / $mbpoll_us")x mbpoll: no drawing"
row "CPU/valid poll, panel hidden Delay 10" "${hidden10_us} us" "$(calc "$hidden10_us / $mbpoll_us")x mbpoll: no drawing"
monitor_us="$(figure cpu_us_per_valid "$work/monitor")"
row "CPU/valid poll, panel + monitor Delay 1" "${monitor_us} us" "$(calc "$monitor_us / $d1_us")x the panel alone at Delay 1"
row "CPU/valid poll, mbpoll" "${mbpoll_us} us" "start-up run subtracted"
row "CPU/valid poll, bare libmodbus loop" "${loop_us} us" ""
echo
target "shown, Delay 10, panel / mbpoll" "$(calc "$d10_us / $mbpoll_us")" 2 x
target "never shown, Delay 10, panel / mbpoll" "$(calc "$hidden10_us / $mbpoll_us")" 1 x
target "shown, Delay 1, panel / mbpoll" "$(calc "$d1_us / $mbpoll_us")" 2 x
target "traffic monitor open, Delay 1, panel / panel alone" "$(calc "$monitor_us / $d1_us")" 1.05 x
rm -rf "$work"
