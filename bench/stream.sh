#!/usr/bin/env bash
# helixmate-stream beside `cat` and `tr ACGT TGCA` on each shape of strand file (bench/shapes.sh)
# at about 100 MB, once on each path of its kernel that this processor takes (HELIXMATE_PATH
# names it). Within a round every command runs once on the same file, so that a load on the
# machine falls on all alike; the tables give medians over `rounds` rounds, as ratios to cat:
# CPU time (user + system) first, wall time after it. Standard output goes to /dev/null, then
# through a pipe. Then the peak memory on 1 MB and on 1 GB, and each path in process beside
# a plain memcpy of the same bytes. Needs GNU time (Debian package `time`).
#   bash bench/stream.sh [rounds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/release
data=$root/bench/data
rounds=${1:-21}
mkdir -p "$data"

cmake --preset release -S "$root" >/dev/null
cmake --build "$build" --target helixmate-stream kernel-paths bench-rounds >/dev/null
program=$build/bin/helixmate-stream
paths=$("$build/bench/kernel-paths" --list)

source "$root/bench/shapes.sh"

# The 100 MB file of each shape, made once.
seed=10
for shape in "${shapes[@]}"; do
  IFS='|' read -r name length letters <<<"$shape"
  seed=$((seed + 1))
  body=$data/strands-$length-$letters.body
  [ -f "$body" ] || block "$length" "$letters" "$seed" >"$body"
  [ -f "$data/strands-$length-$letters-100mb.txt" ] ||
    strands "$data/strands-$length-$letters-100mb.txt" "$body" 100
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

for sink in null pipe; do
  echo
  [ "$sink" = null ] && echo "output to /dev/null" || echo "output through a pipe"
  printf '%-40s %11s' "kind of line (100 MB): CPU (wall) / cat" tr
  for path in $paths; do printf ' %11s' "$path"; done
  echo
  for shape in "${shapes[@]}"; do
    IFS='|' read -r name length letters <<<"$shape"
    commands=(cat --- tr ACGT TGCA)
    for path in $paths; do commands+=(--- "HELIXMATE_PATH=$path" "$program"); done
    mapfile -t times < <("$build/bench/bench-rounds" "$rounds" \
      "$data/strands-$length-$letters-100mb.txt" "$sink" "${commands[@]}")
    read -r cat_cpu cat_wall <<<"${times[0]}"
    printf '%-40s' "$name"
    for measured in "${times[@]:1}"; do
      read -r cpu wall <<<"$measured"
      printf ' %4s (%4s)' "$(ratio "$cpu" "$cat_cpu")" "$(ratio "$wall" "$cat_wall")"
    done
    echo
  done
done
echo "medians of $rounds paired rounds; helixmate-stream takes the first path by default"

small=$data/strands-1mb.txt
large=$data/strands-1gb.txt
[ -f "$small" ] || strands "$small" "$data/strands-200-clean.body" 1
[ -f "$large" ] || strands "$large" "$data/strands-200-clean.body" 1000
peak_kb() { { /usr/bin/time -f %M "$program" <"$1" >/dev/null; } 2>&1; }
echo
echo "peak memory: $(peak_kb "$small") KB on 1 MB, $(peak_kb "$large") KB on 1 GB"

echo
echo "each path in process, through a 128 KiB buffer, as a ratio to copying the bytes into it"
echo "(thread CPU time, medians of $rounds rounds):"
printf '%-40s' "kind of line (100 MB)"
for path in $paths; do printf ' %9s' "$path"; done
echo
for shape in "${shapes[@]}"; do
  IFS='|' read -r name length letters <<<"$shape"
  printf '%-40s' "$name"
  while read -r _ _ _ in_process; do printf ' %8.2fx' "$in_process"; done \
    < <("$build/bench/kernel-paths" "$data/strands-$length-$letters-100mb.txt" "$rounds")
  echo
done
