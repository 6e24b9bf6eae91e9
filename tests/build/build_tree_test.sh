#!/usr/bin/env bash
# Usage: build_tree_test.sh SOURCE_DIR VERSION BENCH_OPTION SOAK_TARGET_EXISTS
# The last two are 0 or 1, as this build tree was configured.
set -euo pipefail
source_dir="$1" version="$2" bench_option="$3" soak_built="$4"

fail() { echo "FAILED: $*"; exit 1; }

# The soak takes minutes to build in a sanitized tree and serves only the benchmarks.
[ "$soak_built" = "$bench_option" ] ||
    fail "tirno-soak is built: $soak_built, the benchmark option is: $bench_option"

# Without its variable the package test installs nothing, also when root runs it: it must
# skip at once, before it builds anything.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
status=0
output="$(env -u TIRNO_PACKAGE_INSTALL_TEST timeout 20 \
    "$source_dir/tests/package/package_install_test.sh" "$source_dir" "$scratch/package-build" \
    "$version")" || status=$?
[ "$status" -eq 77 ] || fail "the package test without TIRNO_PACKAGE_INSTALL_TEST ended $status: $output"
[[ "$output" == *"TIRNO_PACKAGE_INSTALL_TEST=1"* ]] ||
    fail "the package test's skip does not say how to run it: $output"
[ ! -e "$scratch/package-build" ] || fail "the package test built a package without being asked"
echo "build_tree_test: the soak only with the benchmarks, the package test only when asked"
