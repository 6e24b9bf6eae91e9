#!/usr/bin/env bash
# Google Benchmark over the protocol core: one poll request built, one libmodbus-written
# 105-byte reply tested and decoded, every text of a ReadingView formatted, and the
# table-driven CRC against the bit-by-bit one over the 103 bytes a reply's CRC covers.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
out="$(mktemp)"
echo "== Protocol core (Google Benchmark, CPU time per call)"
"$BIN/tirno-bench-protocol" --benchmark_min_time="${MICRO_MIN_TIME:-0.5}" \
    2>/dev/null | tee "$out"
for name in buildPollRequest examinePollReply decodeReply formatReadingView crc16Table crc16BitByBit; do
    row "micro: $name" "$(awk -v n="$name" '$1 == n { print $4 " " $5; exit }' "$out")" ""
done
row "micro: CRC bit-by-bit / table" "$(sed -n 's/.*ratio \(.*\)x$/\1/p' "$out")x" "same run"
rm -f "$out"
