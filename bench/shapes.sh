# The shapes of strand file the stream benchmarks use, for scripts that source this. Each is
# "name|line length|letters": "clean" ACGT only, "mixed" 70% ACGT, 20% acgt and 10% N,
# "one-n" ACGT with one N per line, "lower" acgt only (a soft-masked stretch), "crlf" ACGT
# with CR LF line ends; and two shapes of real data: "genome", a soft-masked genome's
# sequence lines (bench/genome.awk), and "reads", the sequence lines of the FASTA and FASTQ
# files in Debian's gatb-core-testdata (17 to 100 letters, most of them 60, a few of them
# protein sequences), which `reads` installs where missing.
shapes=(
  "200 letters, ACGT only|200|clean"
  "60 letters, ACGT only|60|clean"
  "10 letters, ACGT only|10|clean"
  "60 letters: 70% ACGT, 20% acgt, 10% N|60|mixed"
  "200 letters, ACGT and one N|200|one-n"
  "60 letters, lower case|60|lower"
  "60 letters, ACGT, CR LF|60|crlf"
  "1 letter, ACGT|1|clean"
  "254 letters, ACGT only|254|clean"
  "soft-masked genome, 60 columns|60|genome"
  "soft-masked genome, 80 columns|80|genome"
  "reads of Debian's gatb-core-testdata|100|reads"
)
bench=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
reads_from=/usr/share/doc/gatb-core/test/db

# The sequence lines of the reads, once.
reads() {
  if [ ! -d "$reads_from" ]; then
    echo "installing Debian's gatb-core-testdata for its reads" >&2
    $([ "$(id -u)" -eq 0 ] || echo sudo) apt-get install -y -q gatb-core-testdata >&2
  fi
  local file
  for file in "$reads_from"/*.fa "$reads_from"/*.fa.gz; do zcat -f "$file" | sed '/^>/d'; done
  for file in "$reads_from"/*.fastq; do awk 'NR % 4 == 2' "$file"; done
}

# About `size` bytes (default 1 MB) of lines of one shape, made the same way every time.
block() { # length letters seed [size]
  if [ "$2" = genome ]; then
    awk -v columns="$1" -v seed="$3" -v total="${4:-1000000}" -f "$bench/genome.awk"
    return
  elif [ "$2" = reads ]; then
    local once size
    once=$(mktemp)
    reads >"$once"
    for ((size = 0; size < ${4:-1000000}; size += $(wc -c <"$once"))); do cat "$once"; done |
      awk -v total="${4:-1000000}" 'size < total { print; size += length + 1 }'
    rm "$once"
    return
  fi
  awk -v length_="$1" -v letters="$2" -v seed="$3" -v total="${4:-1000000}" 'BEGIN {
    srand(seed)
    for (size = 0; size < total; size += length_ + 1 + (letters == "crlf")) {
      line = ""; n = int(rand() * length_)
      for (j = 0; j < length_; j++) {
        r = rand()
        if (letters == "mixed" && r >= 0.9) c = "N"
        else if (letters == "mixed" && r >= 0.7) c = substr("acgt", int(rand() * 4) + 1, 1)
        else if (letters == "one-n" && j == n) c = "N"
        else if (letters == "lower") c = substr("acgt", int(rand() * 4) + 1, 1)
        else c = substr("ACGT", int(rand() * 4) + 1, 1)
        line = line c
      }
      print line (letters == "crlf" ? "\r" : "")
    }
  }'
}

# The file of a shape: its count line, then `copies` blocks.
strands() { # file block copies
  local lines
  lines=$(wc -l <"$2")
  { echo $((lines * $3)); for _ in $(seq "$3"); do cat "$2"; done; } >"$1"
}

# Each shape's file at about 200 KB, for the benchmarks that count instructions, made once in
# `data`: one line "name|file" per shape.
counted_shapes() { # data
  local seed=10 name length letters file
  for shape in "${shapes[@]}"; do
    IFS='|' read -r name length letters <<<"$shape"
    seed=$((seed + 1))
    file=$1/strands-$length-$letters-200kb.txt
    [ -f "$file" ] || { block "$length" "$letters" "$seed" 200000 >"$file.body" &&
      strands "$file" "$file.body" 1 && rm "$file.body"; }
    echo "$name|$file"
  done
}
