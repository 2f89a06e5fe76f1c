#!/usr/bin/env bash
# Instructions per input byte of each path of helixmate-stream's kernel that this processor
# takes, in process and counted by callgrind, on each shape of strand file (bench/shapes.sh)
# at about 200 KB. Counts are repeatable, whatever else the machine does. valgrind hides
# AVX-512, so that path is not counted. Needs valgrind.
#   bash bench/kernel.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/release
data=$root/bench/data
mkdir -p "$data"
source "$root/bench/shapes.sh"

cmake --preset release -S "$root" >/dev/null
cmake --build "$build" --target kernel-paths >/dev/null
paths_program=$build/bench/kernel-paths

# The instructions one path takes on one file, its callees included.
count() { # path file
  valgrind --tool=callgrind --callgrind-out-file=/dev/null --toggle-collect="*mate_$1*" \
    "$paths_program" "$2" 1 "$1" 2>&1 | sed -n 's/.*Collected : //p'
}

paths=$(valgrind -q "$paths_program" --list)
printf '%-40s' "kind of line (200 KB)"
for path in $paths; do printf ' %9s' "$path"; done
echo
while IFS='|' read -r name file; do
  bytes=$(wc -c <"$file")
  printf '%-40s' "$name"
  for path in $paths; do
    printf ' %9.2f' "$(awk -v n="$(count "$path" "$file")" -v b="$bytes" 'BEGIN { print n / b }')"
  done
  echo
done < <(counted_shapes "$data")
echo "instructions per input byte; \`tr ACGT TGCA\` takes about 6"
