#!/usr/bin/env bash
# Installs the Debian 12 packages named on the command line that are not installed yet.
# As root it calls apt-get directly; otherwise it goes through sudo and says so.
set -euo pipefail

missing=()
for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    apt_get=(apt-get)
else
    echo "Installing ${missing[*]} needs root: running apt-get through sudo." >&2
    apt_get=(sudo apt-get)
fi
echo "Installing missing packages: ${missing[*]}" >&2
"${apt_get[@]}" update -q
DEBIAN_FRONTEND=noninteractive "${apt_get[@]}" install -y -q --no-install-recommends "${missing[@]}"
