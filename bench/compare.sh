#!/usr/bin/env bash
# bench/compare.sh REV_A REV_B: the CPU that a poll costs the panel as each revision's tirno
# ships it, A and B side by side in one run, as ratios B/A.
#
# Each revision is taken out of git (git archive, into a temporary directory) and gets its own
# Release build of tirno, without tests or benchmarks. From this tree come the simulator and
# the poll run loaded into both programs (bench/shipped/): it drives the real window through
# its controls (Delay, Address, "Begain") and uses nothing of the program's own code, so each
# side is measured exactly as its main() wires the panel (the traffic tap and whatever always
# listens to it), whichever revision it is. Against one simulator answering at once on one
# Xvfb display, A and B then run in turn (A B A B ...), PAIRS pairs at each Delay:
#   CPU: user+sys time per valid reply over CPU_POLLS valid replies (getrusage, all threads);
#   instructions: per valid reply over CALLGRIND_POLLS valid replies under callgrind, all
#     threads, counted from the window's opening to its end (startup and exit left out).
# For each figure it prints every run and the ratio B/A: the median of the pairs' ratios with
# the lowest and highest. Absolute times on a shared machine are noise, and CPU time moves by
# several percent between neighbouring runs; instruction counts are the steadier figure.
#
# Knobs (environment): PAIRS=5 DELAYS="25 10 1" CPU_POLLS=1000 CALLGRIND_POLLS=300 JOBS=4
# KEEP=1 keeps the temporary directory (each run's figures) and says where; BUILDS=DIR keeps
# each revision's sources and build in DIR/<commit> and uses them again on the next run.
set -euo pipefail
if [ $# -ne 2 ]; then
    echo "Usage: bench/compare.sh REV_A REV_B   (e.g. bench/compare.sh main~1 main)" >&2
    exit 2
fi
cd "$(dirname "$0")/.."
repo="$PWD"
rev_a="$(git rev-parse --verify "$1^{commit}")"
rev_b="$(git rev-parse --verify "$2^{commit}")"
PAIRS="${PAIRS:-5}"
DELAYS="${DELAYS:-25 10 1}"
CPU_POLLS="${CPU_POLLS:-1000}"
CALLGRIND_POLLS="${CALLGRIND_POLLS:-300}"
JOBS="${JOBS:-4}"
RUN_SECONDS=300

source scripts/packages.sh
scripts/install-deps.sh "${build_packages[@]}" "${runtime_packages[@]}" "${bench_packages[@]}"
source bench/scripts/lib.sh

work="$(mktemp -d "${TMPDIR:-/tmp}/tirno-compare.XXXXXX")"
cleanup() {
    stop_started
    if [ -n "${KEEP:-}" ]; then echo "Kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

builds="${BUILDS:-$work}"
mkdir -p "$builds"
builds="$(cd "$builds" && pwd)"

# build_revision SHA: tirno of that commit, in its own source and build directories.
build_revision() {
    local tree="$builds/$1"
    [ -x "$tree/build/bin/tirno" ] && return
    mkdir -p "$tree/src"
    git -C "$repo" archive "$1" | tar -x -C "$tree/src"
    if ! cmake -S "$tree/src" -B "$tree/build" -DCMAKE_BUILD_TYPE=Release -DTIRNO_TESTS=OFF \
        -DTIRNO_BENCH=OFF >"$tree/build.log" 2>&1 ||
        ! cmake --build "$tree/build" --target tirno -j"$JOBS" >>"$tree/build.log" 2>&1; then
        tail -n 20 "$tree/build.log" >&2
        echo "compare.sh: $1 does not build" >&2
        exit 1
    fi
}

echo "== Building A $(git log -1 --format='%h %s' "$rev_a" | cut -c 1-90)"
build_revision "$rev_a"
echo "== Building B $(git log -1 --format='%h %s' "$rev_b" | cut -c 1-90)"
build_revision "$rev_b"
echo "== Building the simulator and the poll run from this tree (build-release/)"
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DTIRNO_BENCH=ON >/dev/null
cmake --build build-release --target tirno-sim tirno-bench-shipped -j"$JOBS" >/dev/null
poll_run="$repo/build-release/lib/libtirno-bench-shipped.so"

start_display
start_sim --address 1
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME"
echo "Machine: $(nproc) CPUs, $(uname -sr); Xvfb $DISPLAY; simulator on $SIM_DEVICE; $(date -u +%FT%TZ)"

# run_panel SHA DELAY POLLS FIGURES [WRAPPER]...: one poll run of that revision's tirno.
run_panel() {
    local sha="$1" delay="$2" polls="$3" figures="$4"
    shift 4
    rm -f "$figures"
    TIRNO_BENCH_FIGURES="$figures" TIRNO_BENCH_DELAY="$delay" TIRNO_BENCH_POLLS="$polls" \
        TIRNO_BENCH_SECONDS="$RUN_SECONDS" LD_PRELOAD="$poll_run" \
        timeout "$((RUN_SECONDS + 120))" "$@" "$builds/$sha/build/bin/tirno" \
        --com "1=$SIM_DEVICE" >/dev/null 2>&1 || true
    local valid
    valid="$(figure valid_replies "$figures" 2>/dev/null || true)"
    if [ "${valid:-0}" -lt "$polls" ]; then
        echo "compare.sh: $sha at Delay $delay gave ${valid:-no} valid replies of $polls" >&2
        exit 1
    fi
}

cpu_us() { figure cpu_us_per_valid "$1"; }

# callgrind_instructions FIGURES: instructions per valid reply of the run under callgrind,
# from the statistics dumped at the window's end.
callgrind_instructions() {
    awk -v valid="$(figure valid_replies "$1")" \
        '$1 == "summary:" { printf "%.0f\n", $2 / valid; exit }' "$1.callgrind.1"
}

# ratios NAME UNIT FILE: FILE holds "A B" per pair; prints both medians and the ratio B/A.
ratios() {
    awk -v name="$1" -v unit="$2" '
        function median(values, n,    sorted, i, j, t) {
            for (i = 1; i <= n; i++) sorted[i] = values[i]
            for (i = 2; i <= n; i++)
                for (j = i; j > 1 && sorted[j - 1] > sorted[j]; j--) {
                    t = sorted[j]; sorted[j] = sorted[j - 1]; sorted[j - 1] = t
                }
            return n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
        }
        { n++; a[n] = $1; b[n] = $2; r[n] = $2 / $1
          if (n == 1 || r[n] < low) low = r[n]
          if (n == 1 || r[n] > high) high = r[n] }
        END {
            printf "%-44s A %.1f, B %.1f %s (medians); B/A %.3f (%.3f to %.3f over %d pairs)\n",
                name, median(a, n), median(b, n), unit, median(r, n), low, high, n
        }' "$3"
}

summary="$work/summary"
: >"$summary"
for delay in $DELAYS; do
    echo
    echo "== Delay $delay: $PAIRS pairs, A then B; CPU over $CPU_POLLS valid replies, instructions over $CALLGRIND_POLLS"
    printf '%-5s %18s %18s %22s %22s\n' pair "A us/valid" "B us/valid" "A instr/valid" "B instr/valid"
    : >"$work/cpu.$delay"
    : >"$work/instructions.$delay"
    for pair in $(seq "$PAIRS"); do
        line=()
        for sha in "$rev_a" "$rev_b"; do
            run_panel "$sha" "$delay" "$CPU_POLLS" "$work/cpu.$delay.$pair.$sha"
            line+=("$(cpu_us "$work/cpu.$delay.$pair.$sha")")
        done
        for sha in "$rev_a" "$rev_b"; do
            figures="$work/callgrind.$delay.$pair.$sha"
            run_panel "$sha" "$delay" "$CALLGRIND_POLLS" "$figures" \
                valgrind --tool=callgrind --callgrind-out-file="$figures.callgrind"
            line+=("$(callgrind_instructions "$figures")")
        done
        printf '%-5s %18s %18s %22s %22s\n' "$pair" "${line[@]}"
        echo "${line[0]} ${line[1]}" >>"$work/cpu.$delay"
        echo "${line[2]} ${line[3]}" >>"$work/instructions.$delay"
    done
    ratios "CPU per valid poll, Delay $delay" us "$work/cpu.$delay" >>"$summary"
    ratios "Instructions per valid poll, Delay $delay" instr "$work/instructions.$delay" >>"$summary"
done
stop_started

echo
echo "== B/A: $(git log -1 --format='%h' "$rev_b") over $(git log -1 --format='%h' "$rev_a"), the panel shown under Xvfb"
cat "$summary"
