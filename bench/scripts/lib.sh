# Helpers sourced by the bench scripts: a private X display, the simulator, figures.
# Every process started here is stopped by stop_started (called on exit).

BIN="${BIN:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build-release/bin}"
BENCH_TABLE="${BENCH_TABLE:-/dev/null}"
STARTED_PIDS=()
SIM_PID=""
SIM_DEVICE=""
XVFB_PID="${XVFB_PID:-}"

stop_started() {
    for pid in "${STARTED_PIDS[@]}"; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    STARTED_PIDS=()
}
trap stop_started EXIT

# Xvfb on the first free display from :90 up, 1280x1024 at 24 bits, no window manager.
start_display() {
    local n=90
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    STARTED_PIDS+=("$XVFB_PID")
    for _ in $(seq 100); do
        [ -e "/tmp/.X11-unix/X$n" ] && break
        sleep 0.05
    done
    export XVFB_PID DISPLAY=":$n" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}"
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
}

# start_sim [OPTION]...: tirno-sim in the background; its device lands in SIM_DEVICE.
start_sim() {
    local out
    out="$(mktemp)"
    "$BIN/tirno-sim" "$@" >"$out" 2>/dev/null &
    SIM_PID=$!
    STARTED_PIDS+=("$SIM_PID")
    for _ in $(seq 100); do
        SIM_DEVICE="$(head -n 1 "$out")"
        [ -n "$SIM_DEVICE" ] && break
        sleep 0.05
    done
    rm -f "$out"
}

stop_sim() {
    [ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null && wait "$SIM_PID" 2>/dev/null
    SIM_PID=""
}

# figure NAME FILE: the value of a "NAME value" line.
figure() { awk -v name="$1" '$1 == name { print $2; exit }' "$2"; }

# row FIGURE VALUE [NOTE]: one line of the final table.
row() { printf '%s\t%s\t%s\n' "$1" "$2" "${3:-}" >>"$BENCH_TABLE"; }

# calc EXPRESSION: floating-point arithmetic (awk), e.g. calc "2 * 3.5".
calc() { awk "BEGIN { printf \"%.4g\", $1 }"; }

# target NAME VALUE LIMIT UNIT: a "met"/"missed" row for a target "VALUE <= LIMIT".
target() {
    local verdict=missed
    awk "BEGIN { exit !($2 <= $3) }" && verdict=met
    row "target: $1" "$2$4" "limit $3$4: $verdict"
    echo "target: $1: $2$4 (limit $3$4): $verdict"
}
