#!/usr/bin/env bash
# The soak: the real panel polling tirno-sim at a 1 ms Delay for POLLS polls (default
# 100,000), once from the plain build for the memory figures and at the same time from the
# ASan+UBSan build with LeakSanitizer on. Prints both reports and the sanitizers' verdict;
# exits 1 when memory grew, the panel showed a message, or a sanitizer reported anything.
set -euo pipefail
cd "$(dirname "$0")/../.."
polls="${1:-100000}"
jobs="$(nproc)"
source scripts/packages.sh
scripts/install-deps.sh "${build_packages[@]}" "${runtime_packages[@]}" "${bench_packages[@]}"

# The soak is built only with the benchmarks, in trees of its own without the tests, so that
# it leaves the build trees of scripts/test.sh as they are.
cmake -S . -B build-soak -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIRNO_BENCH=ON -DTIRNO_TESTS=OFF \
    >/dev/null
cmake -S . -B build-soak-asan -DCMAKE_BUILD_TYPE=Debug -DTIRNO_SANITIZE=ON -DTIRNO_BENCH=ON \
    -DTIRNO_TESTS=OFF >/dev/null
cmake --build build-soak -j"$jobs" --target tirno-soak tirno-sim >/dev/null
cmake --build build-soak-asan -j"$jobs" --target tirno-soak tirno-sim >/dev/null

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
echo "soaking: $polls polls in each build (a few minutes)..."
build-soak/bin/tirno-soak --polls "$polls" >"$out/plain.txt" 2>"$out/plain.err" &
plain=$!
# The quarantine of freed memory would make the sanitized build's RSS climb by design;
# without it that RSS means something too. Leak checking is unaffected.
ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=0 UBSAN_OPTIONS=print_stacktrace=1 \
    build-soak-asan/bin/tirno-soak --polls "$polls" >"$out/asan.txt" 2>"$out/asan.err" &
sanitized=$!
status=0
wait "$plain" || status=1
wait "$sanitized" || status=1

echo
echo "== plain build (build-soak/) =="
cat "$out/plain.txt"
echo
echo "== ASan+UBSan build (build-soak-asan/), detect_leaks=1 =="
cat "$out/asan.txt"
echo
if grep -q "ERROR: LeakSanitizer" "$out/asan.err"; then
    echo "LeakSanitizer: leaks reported"
    grep -E "^(Direct|Indirect) leak|^SUMMARY" "$out/asan.err" || true
    status=1
else
    echo "LeakSanitizer: no leaks reported (panel and simulator)"
fi
if grep -qE "ERROR: AddressSanitizer|runtime error:" "$out/asan.err"; then
    echo "AddressSanitizer/UBSan: errors reported"
    grep -E "ERROR: AddressSanitizer|runtime error:" "$out/asan.err" | head -20
    status=1
else
    echo "AddressSanitizer/UBSan: nothing reported"
fi
exit "$status"
