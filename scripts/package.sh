#!/usr/bin/env bash
# Builds the Debian package tirno_<version>_amd64.deb from a Release build in BUILD_DIR
# (default build-package/) and prints its path, the only line on standard output.
# TIRNO_PACKAGE_MAINTAINER="Name <address>" sets the package's Maintainer field.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build-package}"
source scripts/packages.sh
scripts/install-deps.sh "${build_packages[@]}" "${runtime_packages[@]}" "${package_packages[@]}"

# Debian's own compiler and linker flags (hardening, reproducible paths), as a Debian build
# of the package would get them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxx_flags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
linker_flags="$(dpkg-buildflags --get LDFLAGS)"
# A release names its maintainer (cmake/Packaging.cmake); a tree configured with one keeps it.
maintainer=()
[ -z "${TIRNO_PACKAGE_MAINTAINER:-}" ] ||
    maintainer=("-DTIRNO_PACKAGE_MAINTAINER=$TIRNO_PACKAGE_MAINTAINER")
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    "${maintainer[@]}" \
    -DTIRNO_TESTS=OFF -DTIRNO_MAN_PAGES=ON -DTIRNO_SANITIZE=OFF -DTIRNO_BENCH=OFF \
    "-DCMAKE_CXX_FLAGS=$cxx_flags" "-DCMAKE_EXE_LINKER_FLAGS=$linker_flags" \
    "-DCMAKE_STRIP=$PWD/cmake/strip_as_dh_strip.sh" >/dev/null
cmake --build "$build_dir" -j"$(nproc)" >&2
(cd "$build_dir" && cpack -G DEB >&2)
version="$(sed -n 's/^project(tirno VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
package="$build_dir/tirno_${version}_$(dpkg --print-architecture).deb"
[ -f "$package" ] || { echo "cpack did not write $package" >&2; exit 1; }
echo "$package"
