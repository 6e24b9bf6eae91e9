#!/usr/bin/env bash
# Usage: build_tree_test.sh SOURCE_DIR VERSION BENCH_OPTION SOAK_TARGET_EXISTS CPACK_CONFIG
# BENCH_OPTION and SOAK_TARGET_EXISTS are 0 or 1, as this build tree was configured;
# CPACK_CONFIG is the tree's CPackConfig.cmake.
set -euo pipefail
source_dir="$1" version="$2" bench_option="$3" soak_built="$4" cpack_config="$5"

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
# The package's Maintainer is TIRNO_PACKAGE_MAINTAINER, by default the project's name at no
# example domain.
contact="$(sed -n 's/^set(CPACK_PACKAGE_CONTACT "\(.*\)")$/\1/p' "$cpack_config")"
maintainer="$(sed -n 's/^TIRNO_PACKAGE_MAINTAINER:STRING=//p' "$(dirname "$cpack_config")/CMakeCache.txt")"
[ -n "$contact" ] && [ "$contact" = "$maintainer" ] ||
    fail "the package's contact '$contact' is not TIRNO_PACKAGE_MAINTAINER '$maintainer'"
[[ "$contact" != *.example* ]] || fail "the package's contact is on an example domain: $contact"
# Every CTest carries the base name of its test file, with what differs in its run after it
# (look_test_1.5), or, built from several test files, the name of its area in the plural
# (protocol_tests for tests/protocol/).
binary_dir="$(dirname "$cpack_config")"
mapfile -t names < <(ctest --test-dir "$binary_dir" -N | sed -n 's/^ *Test *#[0-9]*: //p')
[ ${#names[@]} -gt 0 ] || fail "ctest lists no test in $binary_dir"
for name in "${names[@]}"; do
    if [[ "$name" == fuzz_* ]]; then
        [ -f "$source_dir/fuzz/$name.cpp" ] || fail "fuzz test $name has no fuzz/$name.cpp"
    elif [[ "$name" =~ ^(.*_test)(_.*)?$ ]]; then
        file="${BASH_REMATCH[1]}"
        found="$(find "$source_dir/tests" \( -name "$file.cpp" -o -name "$file.sh" \) -print -quit)"
        [ -n "$found" ] || fail "CTest $name: no test file $file.cpp or $file.sh in tests/"
    elif [[ "$name" =~ ^([a-z]+)_[a-z_]*tests$ ]]; then
        [ -d "$source_dir/tests/${BASH_REMATCH[1]}" ] ||
            fail "CTest $name is named for no area of tests/"
    else
        fail "CTest $name follows no test name convention"
    fi
done
echo "build_tree_test: the soak only with the benchmarks, the package test only when asked, the maintainer set, ${#names[@]} tests named after their files"

