#!/usr/bin/env bash
# Builds the Release tree (build-release/, with the benchmarks) and runs every benchmark on
# a private Xvfb display, then prints one table. A few minutes in all with the defaults;
# each figure's script says how it is measured. Knobs (environment):
#   CPU_POLLS=5000 MBPOLL_POLLS=1000 LATENCY_REPLIES=10000 LINE_SECONDS=4
#   STARTS=3 IDLE_SECONDS=30 MEMORY_POLLS=50000 (1000000 for the long run, ~20 min)
# Absolute times on a shared machine are noise; compare the ratios, measured side by side.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
scripts/install-deps.sh "${build_packages[@]}" "${runtime_packages[@]}" "${test_packages[@]}" \
    "${bench_packages[@]}"
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DTIRNO_BENCH=ON >/dev/null
cmake --build build-release -j"$(nproc)" >/dev/null

export BENCH_TABLE
BENCH_TABLE="$(mktemp)"
source bench/scripts/lib.sh
start_display
echo "Machine: $(nproc) CPUs, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1), $(uname -sr)"
echo "Display: Xvfb $DISPLAY 1280x1024x24; $(date -u +%FT%TZ)"
for script in micro cpu_per_poll latency line_rate startup_idle memory; do
    echo
    "bench/scripts/$script.sh"
done

echo
echo "== Summary"
awk -F '\t' '{ printf "%-40s %-16s %s\n", $1, $2, $3 }' "$BENCH_TABLE"
rm -f "$BENCH_TABLE"
