#!/usr/bin/env bash
# bash parallel_recipe.sh GROFF PAGE PROGRAM_DIR WORK
# The recipe helixmate-stream(1) gives for a file bigger than one core, as the page shows it,
# run by GNU parallel on pieces of a few kilobytes rather than 100 MB: the same answers and
# status as one run of the whole file, whether a piece ends without a line feed or holds
# CR LF lines. Where a piece is refused, its status; and answering one piece at a time,
# exactly the answers of one run (with several at once, parallel ends those still running,
# whose answers are lost, and may have written those of pieces after the refused one).
set -euo pipefail
groff=$1 page=$2 programs=$3 work=$4
command -v parallel >/dev/null || { echo "no GNU parallel (Debian: apt-get install parallel)"; exit 77; }
fail() { printf 'parallel_recipe: %s\n' "$*" >&2; exit 1; }

recipe=$("$groff" -man -Tascii -P-cbou "$page" |
         awk '/^ *tail -n \+2 big\.txt/, /> answers\.txt/' | sed 's/^ *//')
[ -n "$recipe" ] || fail "$page: no recipe for GNU parallel"
small=${recipe/--block 100M/--block 8k}
[ "$small" != "$recipe" ] || fail "the recipe cuts no 100M blocks: $recipe"

rm -rf "$work" && mkdir -p "$work/home" && cd "$work"
export PATH=$programs:$PATH HOME=$work/home TMPDIR=$work/home

# 4000 lines of 60 letters, ACGT, acgt and N: some 30 pieces. The count line is the number of
# lines after it, as awk counts them.
awk 'BEGIN { srand(7)
  for (i = 0; i < 4000; i++) {
    line = ""
    for (j = 0; j < 60; j++) line = line substr("ACGTACGTacgtN", int(rand() * 13) + 1, 1)
    print line } }' >lines
with_count() { awk 'END { print NR }' "$1"; cat "$1"; }
{ head -c -1 lines; } >no-last-feed
sed 's/$/\r/' lines >cr-lf
awk 'NR == 3000 { printf "%0300d\n", 0; next } { print }' lines >refused

answers_of() { # recipe
  local status=0
  bash -c "$1" 2>pieces.err || status=$?
  echo "$status"
}

for case in lines:0 no-last-feed:0 cr-lf:0 refused:1; do
  expected=${case#*:} case=${case%:*}
  with_count "$case" >big.txt
  status=0 && helixmate-stream big.txt >one.txt 2>/dev/null || status=$?
  [ "$status" = "$expected" ] || fail "$case: one run ended with $status"
  piece_status=$(answers_of "$small")
  [ "$piece_status" = "$status" ] ||
    fail "$case: status $piece_status in pieces, $status in one run: $(cat pieces.err)"
  if [ "$status" = 0 ]; then
    cmp one.txt answers.txt || fail "$case: the answers differ from one run's"
  else
    piece_status=$(answers_of "${small/parallel /parallel -j1 }")
    [ "$piece_status" = "$status" ] && cmp one.txt answers.txt ||
      fail "$case: one piece at a time, status $piece_status and other answers than one run's"
  fi
  echo "$case: the answers and status ($status) of one run"
done
