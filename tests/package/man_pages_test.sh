#!/usr/bin/env bash
# Usage: man_pages_test.sh TIRNO_PAGE TIRNO_SIM_PAGE (the gzipped section 1 pages)
# The pages read as a manual: tirno(1) has its description, a short "using the panel", its
# keys, the title's verdicts, the dialout group, every exit status, files, examples and
# pointers to tirno-sim(1) and the installed README; tirno-sim(1) its registers and examples
# that pair it with the panel; every option's description starts on a line of its own,
# under the option, on both pages; the Chinese captions are kept.
set -euo pipefail
tirno_page="$1" sim_page="$2"

fail() { echo "FAILED: $*"; exit 1; }
rendered() { LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$1" 2>/dev/null | col -b; }

tirno="$(rendered "$tirno_page")"
for section in DESCRIPTION OPTIONS "USING THE PANEL" KEYS "THE WINDOW TITLE" \
    "SERIAL PORTS AND PERMISSIONS" "EXIT STATUS" FILES EXAMPLES "SEE ALSO"; do
    grep -qx "$section" <<<"$tirno" || fail "tirno(1) has no $section"
done
sed -n '/^SEE ALSO$/,$p' <<<"$tirno" | grep -q "tirno-sim(1)" || fail "tirno(1) does not point to tirno-sim(1)"
sed -n '/^FILES$/,/^[A-Z]/p' <<<"$tirno" | grep -q "tirno/ports.conf" ||
    fail "tirno(1) does not name the port assignment file"
for caption in 显示值 线性校正 调教部分 设定部分 串口已经打开; do
    grep -q "$caption" <<<"$tirno" || fail "tirno(1) lost the caption $caption"
done
grep -q -- "--language" <<<"$tirno" || fail "tirno(1) does not say how to choose the language"
# Justified lines stretch the spaces between words.
squeezed="$(tr -s ' \t' '  ' <<<"$tirno")"
for caption in Tuning: "Lin. corr." "The port is already open"; do
    grep -qF -- "$caption" <<<"$squeezed" || fail "tirno(1) does not give the English caption $caption"
done
section_of() { sed -n "/^$2\$/,/^[A-Z]/p" <<<"$1"; }
# What a technician looks up: the keys, the title's verdicts, the group that opens the ports.
keys="$(section_of "$tirno" KEYS)"
for key in Ctrl+F Ctrl+R Ctrl+M Ctrl+T; do
    grep -qx " *$key" <<<"$keys" || fail "tirno(1) does not list the key $key"
done
title="$(section_of "$tirno" "THE WINDOW TITLE")"
for verdict in "TIRNO" "TIRNO - line silent" "TIRNO - line echo only" "TIRNO - line garbled" \
    "TIRNO - line refused (exception)" "TIRNO - line another address (N)" "TIRNO - DEVICE lost"; do
    grep -qxF "       $verdict" <<<"$title" || fail "tirno(1) does not name the title '$verdict'"
done
# As one line, single-spaced: justified text spreads its words.
section_of "$tirno" "SERIAL PORTS AND PERMISSIONS" | tr -s ' \n' '  ' |
    grep -q "must be in the dialout group (sudo usermod -aG dialout \$USER" ||
    fail "tirno(1) does not name the dialout group"
# Each exit status under the program or option that ends with it.
exit_status="$(section_of "$tirno" "EXIT STATUS")"
for entry in "The panel:0" "The panel:1" "The panel:2" "tirno --scan:0" "tirno --scan:1" \
    "tirno --scan:2" "tirno --scan:130" "tirno --scan:143" "tirno --scan:129"; do
    heading="${entry%:*}" status="${entry##*:}"
    sed -n "/^   $heading\$/,/^   [^ ]/p" <<<"$exit_status" | grep -qx "       $status" ||
        fail "tirno(1) has no exit status $status under '$heading'"
done
sed -n '/^SEE ALSO$/,$p' <<<"$tirno" | grep -q "/share/doc/tirno/README.md.gz" ||
    fail "tirno(1) does not point to the installed README"

sim="$(rendered "$sim_page")"
sed -n '/^SEE ALSO$/,$p' <<<"$sim" | grep -q "tirno(1)" || fail "tirno-sim(1) does not point to tirno(1)"
# Its examples pair it with the panel, and its registers are listed by number.
section_of "$sim" EXAMPLES | grep -q "tirno --com 1=/tmp/tirno-a" ||
    fail "tirno-sim(1) has no example that opens it with tirno --com"
registers="$(section_of "$sim" REGISTERS)"
for register in "20, 21" "22, 23" "28, 29, 30, 32" "35" "36 to 41" "42, 43" "5, 6, 7, 8" "10" \
    "11 to 16"; do
    grep -qxF "       $register" <<<"$registers" || fail "tirno-sim(1) does not list register $register"
done

# An option's line holds the option and its value's name, nothing more, and its description
# follows below it. (tirno-sim's options stand in its description, under headings of its own.)
for page in tirno tirno-sim; do
    text="$([ "$page" = tirno ] && echo "$tirno" || echo "$sim")"
    tags="$(grep -E '^ {3,7}-' <<<"$text")" || fail "$page: no option found"
    while IFS= read -r line; do
        [ "$(wc -w <<<"$line")" -le 2 ] ||
            fail "$page: an option's description runs onto its line: '$line'"
    done <<<"$tags"
done
echo "man_pages_test: both pages read as a manual"
