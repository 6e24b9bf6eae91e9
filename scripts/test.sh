#!/usr/bin/env bash
# Builds everything and runs every test: once in a plain build and once under
# AddressSanitizer and UndefinedBehaviorSanitizer. Needs no display (tests run offscreen).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
scripts/install-deps.sh "${build_packages[@]}" "${runtime_packages[@]}" "${test_packages[@]}"
jobs="$(nproc)"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIRNO_MAN_PAGES=ON >/dev/null
cmake --build build -j"$jobs"
# The package test installs the package on this machine and removes it again: asked for here
# by name, never by a plain ctest.
TIRNO_PACKAGE_INSTALL_TEST=1 ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTIRNO_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs"

# The fuzzers (clang, libFuzzer) over the receive path and the number rule, bounded runs.
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DTIRNO_PROTOCOL_ONLY=ON -DTIRNO_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$jobs" --target fuzz_receive_path fuzz_number_rule
ctest --test-dir build-fuzz --output-on-failure -j"$jobs" -R "^fuzz_"

# The session fuzzer (Qt Core, the link and the session on virtual time) in a clang build of
# its own, bounded like the others.
cmake -S . -B build-fuzz-session -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DTIRNO_FUZZ=ON >/dev/null
cmake --build build-fuzz-session -j"$jobs" --target fuzz_session
ctest --test-dir build-fuzz-session --output-on-failure -R "^fuzz_session$"
