#!/usr/bin/env bash
# Whole-process instruction counts, by callgrind, of each program the build makes, beside a
# straightforward C program with stdio doing the same job on the same input (where
# bench/reference/ has one), built as the programs are: statically, position independent
# and hardened (cmake/Hardening.cmake), so that neither pays for loading shared libraries.
# The floor is an empty C program built the same way: what every run costs before its
# main; "above" is a count less the floor. A program without an input made here runs on
# its example.
#   bash bench/instructions.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/release
data=$root/bench/data
mkdir -p "$data"

cmake --preset release -S "$root" >/dev/null
cmake --build "$build" >/dev/null

# The inputs, made the same way every time.
while read -r program; do cp "$root/examples/$program.txt" "$data/$program.txt"; done \
  <"$build/console-programs.txt"
awk 'BEGIN { srand(1); print 21, 21; for (r = 0; r < 21; r++) { line = "";
       for (c = 0; c < 21; c++) line = line int(rand() * 1000) " "; print line } }' >"$data/crestgrid.txt"
awk 'BEGIN { srand(2); printf "99"; for (i = 0; i < 99; i++) { n = int(rand() * 255); line = "";
       for (j = 0; j < n; j++) line = line substr("ACGT", int(rand() * 4) + 1, 1); printf "\n%s", line } print "" }' \
  >"$data/helixmate.txt"
cp "$data/helixmate.txt" "$data/helixmate-stream.txt"
awk 'BEGIN { srand(3); print 999, 5.0; for (i = 1; i <= 999; i++) printf "%d %.1f\n", i, rand() * 10 }' \
  >"$data/admitlist.txt"

# The C programs, compiled as the programs are.
c_flags=(-O2 -w -fstack-protector-strong -fstack-clash-protection -D_FORTIFY_SOURCE=2 -fPIE)
case $(uname -m) in
  x86_64) c_flags+=(-fcf-protection) ;;
  aarch64) c_flags+=(-mbranch-protection=standard) ;;
esac
c_flags+=(-static-pie -Wl,-z,relro -Wl,-z,now -Wl,-z,pack-relative-relocs)

count() { # program input
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" <"$2" 2>&1 >/dev/null |
    sed -n 's/.*Collected : //p'
}

echo 'int main(void) { return 0; }' >"$data/empty.c"
cc "${c_flags[@]}" -o "$data/empty" "$data/empty.c"
: >"$data/nothing.txt"
floor=$(count "$data/empty" "$data/nothing.txt")
echo "floor, an empty program built the same way: $floor"
printf '%-18s %10s %10s %10s %10s %7s\n' program ours above "C stdio" above ratio
while read -r program; do
  input=$data/$program.txt
  ours=$(count "$build/bin/$program" "$input")
  reference=$root/bench/reference/$program.c
  if [ -f "$reference" ]; then
    cc "${c_flags[@]}" -o "$data/$program-c" "$reference" 2>/dev/null
    theirs=$(count "$data/$program-c" "$input")
    ratio=$(awk -v a="$ours" -v b="$theirs" -v f="$floor" 'BEGIN { printf "%.2f", (a - f) / (b - f) }')
  else
    theirs=- ratio=-
  fi
  printf '%-18s %10s %10s %10s %10s %7s\n' "$program" "$ours" $((ours - floor)) "$theirs" \
    "$([ "$theirs" = - ] && echo - || echo $((theirs - floor)))" "$ratio"
done <"$build/console-programs.txt"
echo "ratio: what ours costs above the floor, as a share of what C stdio costs above it"
