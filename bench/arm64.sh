#!/usr/bin/env bash
# A whole run of helixmate-stream on 64-bit Arm, its NEON path and its portable one, counted
# under qemu-aarch64: instructions per input byte on each shape of strand file
# (bench/shapes.sh) at about 200 KB, less a run on one line, so that the count is the lines'
# own. qemu runs one instruction per block of translated code and logs each block, so the
# blocks are the instructions. Needs g++-aarch64-linux-gnu and qemu-user.
#   bash bench/arm64.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/bench-arm64
data=$root/bench/data
mkdir -p "$data"
source "$root/bench/shapes.sh"

cmake --preset arm64 -S "$root" -B "$build" -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target helixmate-stream >/dev/null
program=$build/bin/helixmate-stream

count() { # path file
  HELIXMATE_PATH=$1 qemu-aarch64 -singlestep -d exec,nochain -D /dev/stdout "$program" <"$2" |
    grep -c '^Trace'
}

printf '1\nACGT\n' >"$data/one-line.txt"
printf '%-40s %9s %9s\n' "kind of line (200 KB)" neon portable
while IFS='|' read -r name file; do
  bytes=$(wc -c <"$file")
  printf '%-40s' "$name"
  for path in neon portable; do
    whole=$(count "$path" "$file")
    start=$(count "$path" "$data/one-line.txt")
    printf ' %9.2f' "$(awk -v n="$whole" -v s="$start" -v b="$bytes" 'BEGIN { print (n - s) / b }')"
  done
  echo
done < <(counted_shapes "$data")
echo "instructions per input byte of a whole run, its start subtracted"
