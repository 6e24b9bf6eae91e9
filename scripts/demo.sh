#!/usr/bin/env bash
# Builds the panel and starts it against the built-in simulated instrument on COM1.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
scripts/install-deps.sh "${build_packages[@]}" "${runtime_packages[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target tirno tirno-sim
exec build/bin/tirno --demo "$@"
