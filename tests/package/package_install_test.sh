#!/usr/bin/env bash
# Usage: TIRNO_PACKAGE_INSTALL_TEST=1 package_install_test.sh SOURCE_DIR BUILD_DIR VERSION
# Builds tirno_VERSION_<arch>.deb with scripts/package.sh in BUILD_DIR, checks it with lintian,
# installs it with apt-get, checks what it put on the machine and removes it again, together
# with any package apt-get pulled in for it, so that the machine's packages end as they began.
set -euo pipefail
source_dir="$1" build_dir="$2" version="$3"

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }
installed_packages() {
    dpkg-query -W -f='${db:Status-Abbrev} ${binary:Package}\n' | awk '$1 == "ii" { print $2 }'
}

# It changes the machine's packages, so it runs only when asked to by name, as
# scripts/test.sh does; a ctest run by root for anything else leaves the machine alone.
[ "${TIRNO_PACKAGE_INSTALL_TEST:-}" = 1 ] ||
    skip "it installs and removes the package on this machine; TIRNO_PACKAGE_INSTALL_TEST=1 runs it"
[ "$(id -u)" -eq 0 ] || skip "installing the package needs root"
command -v apt-get >/dev/null && command -v dpkg >/dev/null || skip "no apt-get and dpkg here"
# One run at a time on this machine, also from two build trees: each compares the machine's
# packages before and after, and removes what it pulled in.
exec 9>/tmp/tirno-package-install-test.lock
flock 9
# Waits for apt and dpkg run by anything else, rather than failing at once.
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"; }
if dpkg-query -W -f='${Status}' tirno 2>/dev/null | grep -q "install ok installed"; then
    skip "a tirno package is installed on this machine already; the test leaves it alone"
fi

# Niced, so that the Release build slows the tests running beside it as little as it can.
# Built as a release is, with its maintainer named.
maintainer="TIRNO release check <release-check@tirno.invalid>"
package="$(TIRNO_PACKAGE_MAINTAINER="$maintainer" nice -n 10 "$source_dir/scripts/package.sh" \
    "$build_dir")"
[ "$(basename "$package")" = "tirno_${version}_$(dpkg --print-architecture).deb" ] ||
    fail "scripts/package.sh made '$package'"
package="$(realpath "$package")"

[ "$(dpkg-deb -f "$package" Maintainer)" = "$maintainer" ] ||
    fail "the package's Maintainer is '$(dpkg-deb -f "$package" Maintainer)', not '$maintainer'"

echo "--- lintian"
lintian --fail-on error --display-info "$package" || fail "lintian reports errors"

work="$(mktemp -d)"
installed_packages >"$work/before"
restore() {
    if dpkg-query -W -f='${Status}' tirno 2>/dev/null | grep -q "installed"; then
        apt_get purge -y -q tirno >"$work/purge.log" 2>&1 ||
            cat "$work/purge.log"
    fi
    # Whatever apt-get installed to satisfy the package's Depends goes too.
    installed_packages >"$work/now"
    mapfile -t pulled_in < <(comm -13 "$work/before" "$work/now")
    if [ ${#pulled_in[@]} -gt 0 ]; then
        apt_get purge -y -q "${pulled_in[@]}" >>"$work/purge.log" 2>&1 ||
            cat "$work/purge.log"
    fi
}
trap 'restore; rm -rf "$work"' EXIT

echo "--- apt-get install $package"
apt_get install -y -q "$package" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "apt-get could not install the package"; }

depends="$(dpkg-query -W -f='${Depends}' tirno)"
echo "Depends: $depends"
for dependency in fonts-wqy-microhei fonts-liberation libqt6widgets6 libqt6serialport6 libc6; do
    [[ ", $depends," == *", $dependency"[\ ,]* ]] || fail "Depends lacks $dependency"
done

# Both programs answer from their installed place with no display at all.
version_line="$(env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/tirno --version)"
[ "$version_line" = "tirno $version" ] || fail "/usr/bin/tirno --version printed '$version_line'"
sim_help="$(env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/tirno-sim --help)"
[[ "$sim_help" == "Usage: tirno-sim "* ]] || fail "/usr/bin/tirno-sim --help printed '$sim_help'"
panel_help="$(env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/tirno --help)"

# The installed panel finds the installed simulator beside it in /usr/bin and polls it; when
# the panel is told to stop, the simulator goes with it.
trace="$work/demo-trace.log"
QT_QPA_PLATFORM=offscreen /usr/bin/tirno --demo --trace 2>"$trace" &
panel=$!
for _ in $(seq 300); do
    grep -q " RX .* accepted$" "$trace" && break
    kill -0 "$panel" 2>/dev/null || break
    sleep 0.1
done
kill -TERM "$panel" 2>/dev/null || true
wait "$panel" || true
grep -q " RX .* accepted$" "$trace" || { cat "$trace"; fail "tirno --demo polled no answer"; }
mapfile -t simulators < <(pgrep -f '^/usr/bin/tirno-sim' || true)
if [ ${#simulators[@]} -gt 0 ]; then
    kill "${simulators[@]}"
    fail "/usr/bin/tirno-sim kept running after the panel stopped"
fi

for program in tirno tirno-sim; do
    page="/usr/share/man/man1/$program.1.gz"
    [ -f "$page" ] || fail "$page is not installed"
    gzip -t "$page" || fail "$page is not gzip"
    roff="$(zcat "$page")"
    grep -q "^\.TH ${program^^} \"1\" .* \"$program $version\"" <<<"$roff" ||
        fail "$page is not the section 1 page of $program $version"
    [ "$(sed -n '/^\.SH SYNOPSIS/{n;p;q}' <<<"$roff")" = ".B $program" ] ||
        fail "the synopsis of $page does not name $program"
    # Every long option the installed program lists is on its page.
    [ "$program" = tirno ] && help="$panel_help" || help="$sim_help"
    for option in $(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
        grep -qF -- "${option//-/\\-}" <<<"$roff" || fail "$page does not describe $option"
    done
done

"$source_dir/tests/package/man_pages_test.sh" /usr/share/man/man1/tirno.1.gz \
    /usr/share/man/man1/tirno-sim.1.gz || fail "the installed man pages do not read as a manual"

desktop_entry=/usr/share/applications/tirno.desktop
[ -f "$desktop_entry" ] || fail "$desktop_entry is not installed"
grep -qx "Exec=tirno" "$desktop_entry" || fail "$desktop_entry does not start tirno"
grep -qx "Icon=tirno" "$desktop_entry" || fail "$desktop_entry does not name the tirno icon"
[ -f /usr/share/icons/hicolor/scalable/apps/tirno.svg ] || fail "the icon is not installed"
[ -f /usr/share/doc/tirno/copyright ] || fail "the copyright file is not installed"

# The manual a technician needs, as the sources hold it, and where the man pages send them.
for document in README.md docs/behaviour.md docs/simulator.md; do
    installed="/usr/share/doc/tirno/$document.gz"
    [ -f "$installed" ] || fail "$installed is not installed"
    zcat "$installed" | cmp -s - "$source_dir/$document" ||
        fail "$installed is not the $document of the sources"
done
for page in tirno tirno-sim; do
    mapfile -t named < <(zcat "/usr/share/man/man1/$page.1.gz" |
        grep -o '/usr/share/doc/tirno/[A-Za-z/.]*[a-z]' | sort -u)
    [ ${#named[@]} -gt 0 ] || fail "$page(1) names no document under /usr/share/doc/tirno"
    for document in "${named[@]}"; do
        [ -e "$document" ] || fail "$page(1) names $document, which the package does not hold"
    done
done

echo "--- apt-get purge tirno"
restore
[ ! -e /usr/bin/tirno ] && [ ! -e /usr/bin/tirno-sim ] || fail "the programs stay after removal"
installed_packages >"$work/after"
diff "$work/before" "$work/after" || fail "the installed packages differ from before the test"
echo "package_install_test: the package installs, works, passes lintian and goes away cleanly"
