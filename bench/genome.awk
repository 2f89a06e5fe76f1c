# The sequence lines of a soft-masked genome, made the same way every time for a seed: runs
# of upper and of lower case letters (repeats, masked) a few thousand long, about half of
# them lower case, and gaps of N from one to ten thousand long, about 6% of the letters, as
# a reference genome's are; cut into lines of `columns` letters, about `total` bytes of them.
#   awk -v columns=60 -v seed=1 -v total=100000000 -f bench/genome.awk
BEGIN {
  srand(seed)
  # Runs are cut from a pool of random letters, which is quicker than a letter at a time.
  for (i = 0; i < 4096; i++) quarter = quarter substr("ACGT", int(rand() * 4) + 1, 1)
  for (i = 0; i < 64; i++) pool = pool substr(quarter, int(rand() * 2048) + 1, 2048)
  pool = pool pool
  for (i = 0; i < 10000; i++) gap = gap "N"
  held = ""
  for (made = 0; made < total;) {
    if (rand() < 0.04) {
      run = substr(gap, 1, 1000 + int(rand() * 9000))
    } else {
      size = 100 + int(-log(1 - rand()) * 3000)
      if (size > 60000) size = 60000
      run = substr(pool, int(rand() * 65536) + 1, size)
      if (rand() < 0.5) run = tolower(run)
    }
    held = held run
    for (at = 1; at + columns - 1 <= length(held); at += columns) {
      print substr(held, at, columns)
      made += columns + 1
    }
    held = substr(held, at)
  }
}
