#!/usr/bin/env bash
# Usage: man_pages_test.sh TIRNO_PAGE TIRNO_SIM_PAGE (the gzipped section 1 pages)
# The pages read as a manual: tirno(1) has its description, a short "using the panel", exit
# status, files, examples and a pointer to tirno-sim(1); every option's description starts
# on a line of its own, under the option, on both pages; the Chinese captions are kept.
set -euo pipefail
tirno_page="$1" sim_page="$2"

fail() { echo "FAILED: $*"; exit 1; }
rendered() { LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$1" 2>/dev/null | col -b; }

tirno="$(rendered "$tirno_page")"
for section in DESCRIPTION OPTIONS "USING THE PANEL" "EXIT STATUS" FILES EXAMPLES "SEE ALSO"; do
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
sim="$(rendered "$sim_page")"
sed -n '/^SEE ALSO$/,$p' <<<"$sim" | grep -q "tirno(1)" || fail "tirno-sim(1) does not point to tirno(1)"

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
