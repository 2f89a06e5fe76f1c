#!/usr/bin/env bash
# Instructions per input byte of each path of helixmate-stream's kernel that this processor
# runs, in process and counted by callgrind, on the five shapes of strand file at about
# 200 KB each. Counts are repeatable, whatever else the machine does. valgrind hides
# AVX-512, so that path is not counted. Needs valgrind.
#   bash bench/kernel.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
data=$root/bench/data
mkdir -p "$data"
source "$root/bench/shapes.sh"

c++ -std=c++20 -O3 -DNDEBUG -I"$root/helixmate" -I"$root/console/include" -o "$data/paths" \
  "$root/bench/paths.cpp" "$root/helixmate/strand_lines.cpp"

# The instructions one path takes on one file, its callees included.
count() { # path file
  valgrind --tool=callgrind --callgrind-out-file=/dev/null --toggle-collect="*mate_$1*" \
    "$data/paths" "$2" 1 "$1" 2>&1 | sed -n 's/.*Collected : //p'
}

paths=$(valgrind -q "$data/paths" "$root/examples/helixmate-stream.txt" 1 | cut -d' ' -f1)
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
