#!/usr/bin/env bash
# helixmate-stream beside `cat` and `tr ACGT TGCA` on five kinds of strand file of about
# 100 MB each, the shapes real sequence data comes in; every output to /dev/null. The three
# run in turn on the same file, `runs` times over, and the table gives the medians. Then
# the peak memory of helixmate-stream on 1 MB and on 1 GB; and each path of its kernel that
# this processor runs, in process, beside a plain memcpy of the same bytes. Needs GNU time
# (Debian package `time`).
#   bash bench/stream.sh [runs] [program]
# `program` defaults to the release build's helixmate-stream.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/release
data=$root/bench/data
runs=${1:-7}
mkdir -p "$data"

cmake --preset release -S "$root" >/dev/null
cmake --build "$build" >/dev/null
program=${2:-$build/bin/helixmate-stream}

source "$root/bench/shapes.sh"

nanoseconds() { # command... : one run, from the file on standard input to /dev/null
  local start end
  start=$(date +%s%N)
  "$@" <"$input" >/dev/null
  end=$(date +%s%N)
  echo $((end - start))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
seconds() { awk -v ns="$1" 'BEGIN { printf "%.3f", ns / 1e9 }'; }

printf '%-40s %8s %8s %8s %8s %8s\n' "kind of line (100 MB)" cat tr ours "/cat" "/tr"
seed=10
for shape in "${shapes[@]}"; do
  IFS='|' read -r name length letters <<<"$shape"
  seed=$((seed + 1))
  body=$data/strands-$length-$letters.body
  input=$data/strands-$length-$letters-100mb.txt
  [ -f "$body" ] || block "$length" "$letters" "$seed" >"$body"
  [ -f "$input" ] || strands "$input" "$body" 100
  cat_runs=() tr_runs=() our_runs=()
  # One run of each first, untimed, so that the file is in memory and the processor awake.
  nanoseconds cat >/dev/null && nanoseconds tr ACGT TGCA >/dev/null && nanoseconds "$program" >/dev/null
  for _ in $(seq "$runs"); do
    cat_runs+=("$(nanoseconds cat)")
    tr_runs+=("$(nanoseconds tr ACGT TGCA)")
    our_runs+=("$(nanoseconds "$program")")
  done
  cat_ns=$(printf '%s\n' "${cat_runs[@]}" | median)
  tr_ns=$(printf '%s\n' "${tr_runs[@]}" | median)
  our_ns=$(printf '%s\n' "${our_runs[@]}" | median)
  printf '%-40s %8s %8s %8s %7.2fx %7.2fx\n' "$name" "$(seconds "$cat_ns")" \
    "$(seconds "$tr_ns")" "$(seconds "$our_ns")" \
    "$(awk -v a="$our_ns" -v b="$cat_ns" 'BEGIN { print a / b }')" \
    "$(awk -v a="$our_ns" -v b="$tr_ns" 'BEGIN { print a / b }')"
done
echo "medians of $runs paired runs, seconds"

small=$data/strands-1mb.txt
large=$data/strands-1gb.txt
[ -f "$small" ] || strands "$small" "$data/strands-200-clean.body" 1
[ -f "$large" ] || strands "$large" "$data/strands-200-clean.body" 1000
peak_kb() { { /usr/bin/time -f %M "$program" <"$1" >/dev/null; } 2>&1; }
echo "peak memory: $(peak_kb "$small") KB on 1 MB, $(peak_kb "$large") KB on 1 GB"

# Each path of the kernel this processor runs, in process, beside a memcpy of the same bytes.
c++ -std=c++20 -O3 -DNDEBUG -I"$root/helixmate" -I"$root/console/include" -o "$data/paths" \
  "$root/bench/paths.cpp" "$root/helixmate/strand_lines.cpp"
echo
echo "each path of the kernel in process, as a ratio to memcpy of the same bytes (medians of $runs):"
paths=$("$data/paths" "$data/strands-200-clean-100mb.txt" 1 | cut -d' ' -f1)
printf '%-40s' "kind of line (100 MB)"
for path in $paths; do printf ' %9s' "$path"; done
echo
for shape in "${shapes[@]}"; do
  IFS='|' read -r name length letters <<<"$shape"
  printf '%-40s' "$name"
  while read -r _ _ _ ratio; do printf ' %8.2fx' "$ratio"; done \
    < <("$data/paths" "$data/strands-$length-$letters-100mb.txt" "$runs")
  echo
done
echo "helixmate-stream takes the first: $(echo $paths | cut -d' ' -f1)"
