#!/usr/bin/env bash
# helixmate-stream beside `cat` and `tr ACGT TGCA` on each shape of strand file (bench/shapes.sh:
# synthetic lines, a soft-masked genome and real reads) at about 1 GB, once on each path of its
# kernel that this processor takes (HELIXMATE_PATH names it). 1 GB, because on 100 MB `cat`
# takes so little that the ratios swing by a tenth. Within a round every command runs once
# on the same file, so that a load on the machine falls on all alike; the tables give medians
# over `rounds` rounds, as ratios to cat: CPU time (user + system), and after it, on the same
# path, what the shape costs beyond clean 60-letter lines. That difference is the figure to
# judge: it holds across machines and loads where the ratios themselves don't (a busy memory
# bus slows cat more than the kernel). Wall times follow. Standard output goes to /dev/null,
# then through a pipe (SINKS="null" for the first alone). Then the peak memory on 1 MB and on
# 1 GB, and each path in process beside a plain memcpy of the same bytes, on 100 MB. Needs
# GNU time (Debian package `time`); the reads need Debian's gatb-core-testdata, installed
# where missing. Run it on a quiet machine.
#   bash bench/stream.sh [rounds] [pattern of shape names]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/release
data=$root/bench/data
rounds=${1:-7}
chosen=${2:-.}
mkdir -p "$data"

cmake --preset release -S "$root" >/dev/null
cmake --build "$build" --target helixmate-stream kernel-paths bench-rounds >/dev/null
program=$build/bin/helixmate-stream
paths=$("$build/bench/kernel-paths" --list)

source "$root/bench/shapes.sh"
reference="60 letters, ACGT only"
# Clean 60-letter lines first, what the others are held to, then those chosen.
mapfile -t measured_shapes < <(printf '%s\n' "${shapes[@]}" | grep "^$reference|"
                               printf '%s\n' "${shapes[@]}" | grep -v "^$reference|" | grep -e "$chosen")

measured() { # shape
  local each
  for each in "${measured_shapes[@]}"; do [ "$each" != "$1" ] || return 0; done
  return 1
}

# The 100 MB file of each shape and the 1 GB one, made once: copies of 1 MB of synthetic
# lines, or of 100 MB of the genome and the reads, whose runs are longer.
seed=10
for shape in "${shapes[@]}"; do
  IFS='|' read -r name length letters <<<"$shape"
  seed=$((seed + 1))
  measured "$shape" || continue
  body=$data/strands-$length-$letters.body
  megabytes=1
  [ "$letters" != genome ] && [ "$letters" != reads ] || megabytes=100
  [ -f "$body" ] || block "$length" "$letters" "$seed" $((megabytes * 1000000)) >"$body"
  for size in 100 1000; do
    file=$data/strands-$length-$letters-$([ $size = 100 ] && echo 100mb || echo 1gb).txt
    [ -f "$file" ] || strands "$file" "$body" $((size / megabytes))
  done
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

for sink in ${SINKS:-null pipe}; do
  echo
  [ "$sink" = null ] && echo "output to /dev/null" || echo "output through a pipe"
  printf '%-40s %5s' "kind of line (1 GB): CPU / cat" tr
  for path in $paths; do printf ' %14s' "$path"; done
  printf '   wall / cat:'
  for path in $paths; do printf ' %8s' "$path"; done
  echo
  declare -A clean=()
  for shape in "${measured_shapes[@]}"; do
    IFS='|' read -r name length letters <<<"$shape"
    commands=(cat --- tr ACGT TGCA)
    for path in $paths; do commands+=(--- "HELIXMATE_PATH=$path" "$program"); done
    mapfile -t times < <("$build/bench/bench-rounds" "$rounds" \
      "$data/strands-$length-$letters-1gb.txt" "$sink" "${commands[@]}")
    read -r cat_cpu cat_wall _ <<<"${times[0]}"
    read -r tr_cpu _ <<<"${times[1]}"
    printf '%-40s %5s' "$name" "$(ratio "$tr_cpu" "$cat_cpu")"
    walls=()
    i=2
    for path in $paths; do
      read -r cpu wall _ <<<"${times[i]}"
      i=$((i + 1))
      cpu_ratio=$(ratio "$cpu" "$cat_cpu")
      [ "$name" != "$reference" ] || clean[$path]=$cpu_ratio
      printf ' %5s (%+.2f)' "$cpu_ratio" "$(awk -v a="$cpu_ratio" -v b="${clean[$path]}" 'BEGIN { print a - b }')"
      walls+=("$(ratio "$wall" "$cat_wall")")
    done
    printf '              '
    printf ' %8s' "${walls[@]}"
    echo
  done
done
echo "medians of $rounds paired rounds; helixmate-stream takes the first path by default"

small=$data/strands-1mb.txt
large=$data/strands-60-clean-1gb.txt
[ -f "$small" ] || strands "$small" "$data/strands-60-clean.body" 1
peak_kb() { { /usr/bin/time -f %M "$program" <"$1" >/dev/null; } 2>&1; }
echo
echo "peak memory: $(peak_kb "$small") KB on 1 MB, $(peak_kb "$large") KB on 1 GB"

echo
echo "each path in process, through a 128 KiB buffer, as a ratio to copying the bytes into it"
echo "(thread CPU time, medians of $rounds rounds):"
printf '%-40s' "kind of line (100 MB)"
for path in $paths; do printf ' %9s' "$path"; done
echo
for shape in "${measured_shapes[@]}"; do
  IFS='|' read -r name length letters <<<"$shape"
  printf '%-40s' "$name"
  while read -r _ _ _ in_process; do printf ' %8.2fx' "$in_process"; done \
    < <("$build/bench/kernel-paths" "$data/strands-$length-$letters-100mb.txt" "$rounds")
  echo
done
