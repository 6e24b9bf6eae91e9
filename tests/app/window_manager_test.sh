#!/usr/bin/env bash
# Usage: window_manager_test.sh TIRNO_PROGRAM
# The real tirno under a real window manager: Xvfb as a 1280x1024 screen, openbox framing the
# windows, and `tirno --demo --monitor --trend` with Ctrl+F pressed on the panel. Read back
# from the X server, every window's frame (title bar and borders as openbox drew them) lies
# on the screen, no tool covers the panel's title bar, link group, readings or status flags,
# and the traffic monitor keeps its width while its counts grow to three digits at a Delay
# of 20 ms.
set -euo pipefail
tirno="$1"

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

# scripts/packages.sh installs these for the tests; only a machine set up otherwise lacks them.
for tool in Xvfb openbox xwininfo xprop xdotool; do
    if ! command -v "$tool" >/dev/null; then
        [ -z "${CI:-}" ] || fail "$tool is missing (scripts/packages.sh installs it)"
        skip "$tool is missing: install the test packages of scripts/packages.sh"
    fi
done

work="$(mktemp -d)"
pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
export DISPLAY=":$(cat "$work/display")"
unset WAYLAND_DISPLAY

openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" ||
    { cat "$work/openbox.log"; fail "openbox did not start"; }

XDG_CONFIG_HOME="$work/config" "$tirno" --demo --monitor --trend --trace >"$work/tirno.log" 2>&1 &
pids+=($!)

window_of() {
    local id
    for _ in $(seq 100); do
        id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)" || true
        [ -n "$id" ] && { echo "$id"; return; }
        sleep 0.1
    done
    cat "$work/tirno.log"
    fail "no window titled '$1' was shown"
}
# "left top width height" of the client area, as the X server has it.
client_of() {
    xwininfo -id "$1" | awk -F: '
        /Absolute upper-left X/ { x = $2 } /Absolute upper-left Y/ { y = $2 }
        /^ *Width/ { w = $2 } /^ *Height/ { h = $2 }
        END { printf "%d %d %d %d\n", x, y, w, h }'
}
# "left top right bottom" of the frame openbox drew around the window (inclusive).
frame_of() {
    local x y w h left right top bottom
    read -r x y w h < <(client_of "$1")
    IFS=', ' read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS | cut -d= -f2)
    echo "$((x - left)) $((y - top)) $((x + w - 1 + right)) $((y + h - 1 + bottom))"
}

panel="$(window_of TIRNO)"
monitor="$(window_of "TIRNO traffic monitor")"
trend="$(window_of "TIRNO trend")"

read -r px py pw ph < <(client_of "$panel")
# Ctrl+F on the panel, clicked between its groups first, as a technician would.
xdotool mousemove $((px + 30)) $((py + 470)) click 1
sleep 0.3
xdotool key ctrl+f
finder="$(window_of "TIRNO find the instrument")"

# The rows of the panel that hold the link group, the readings and the status flags (the
# lower edge of the status group's frame at y 528), with the title bar above them.
read -r pleft ptop pright pbottom < <(frame_of "$panel")
kept_bottom=$((py + 528))
covers_kept() {
    local left top right bottom
    read -r left top right bottom <<<"$1"
    [ "$left" -le "$pright" ] && [ "$right" -ge "$pleft" ] &&
        [ "$top" -le "$kept_bottom" ] && [ "$bottom" -ge "$ptop" ]
}
# The first window out of place, or nothing.
misplaced() {
    local name frame left top right bottom
    for name in panel monitor trend finder; do
        frame="$(frame_of "${!name}")"
        read -r left top right bottom <<<"$frame"
        if [ "$left" -lt 0 ] || [ "$top" -lt 0 ] || [ "$right" -gt 1279 ] ||
            [ "$bottom" -gt 1023 ]; then
            echo "the $name's frame ($frame) runs off the 1280x1024 screen"
            return
        fi
        if [ "$name" != panel ] && covers_kept "$frame"; then
            echo "the $name ($frame) covers the panel's title, link group, readings or flags"
            return
        fi
    done
}
# A tool is placed once more when openbox has framed it: on a busy machine that may take a
# moment.
for _ in $(seq 100); do
    problem="$(misplaced)"
    [ -z "$problem" ] && break
    sleep 0.1
done
echo "panel frame: $pleft $ptop $pright $pbottom, kept down to $kept_bottom"
for name in monitor trend finder; do
    echo "$name frame: $(frame_of "${!name}")"
done
[ -z "$problem" ] || fail "$problem"

# Delay 20: the counts under the monitor's table reach hundreds within seconds.
monitor_frame="$(frame_of "$monitor")"
xdotool mousemove $((px + 728)) $((py + 116)) click --repeat 3 1
xdotool type 20
# As fast as the line takes them at 9600 baud, about 8 a second: 100 polls within 30 s.
for _ in $(seq 300); do
    [ "$(grep -c " TX " "$work/tirno.log")" -ge 100 ] && break
    sleep 0.1
done
polls="$(grep -c " TX " "$work/tirno.log")"
[ "$polls" -ge 100 ] || fail "only $polls polls in 30 s: the Delay of 20 ms was not taken"
[ "$(frame_of "$monitor")" = "$monitor_frame" ] ||
    fail "the monitor's frame went from $monitor_frame to $(frame_of "$monitor") as it counted"
kill -0 "${pids[2]}" 2>/dev/null || { cat "$work/tirno.log"; fail "tirno ended by itself"; }
echo "window_manager_test: under openbox every window fits the screen and the panel's upper groups stay in view"
