#pragma once

// The block walk every path of the kernel shares: a span of whole lines, 64 bytes at a time.
// Each processor gives the walk its primitives (strand_x86.cpp, strand_arm.cpp,
// strand_portable.cpp); the walk decides from their masks which bytes are answered and where
// the lines end.

#include <algorithm>
#include <array>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "bases.hpp"
#include "strand_lines.hpp"

namespace helixmate {

// The walk goes block by block; a line of the longest kind spans several.
constexpr std::size_t block = 64;
static_assert(max_strand_length + 1 >= block);
static_assert(mate_slack >= 2 * block);

// What matters about each byte of a block, one bit per byte, bit i for byte i.
struct Masks {
  std::uint64_t feeds;    // line feeds
  std::uint64_t returns;  // carriage returns; 0 from primitives that look for none
  std::uint64_t bases;    // base letters
};

// What a processor gives the walk, for a span that holds carriage returns (`with_returns`) or
// none. For each block, in order:
//   masks(bytes)     reads the block's 64 bytes and gives its masks, keeping what
//                    put_kept needs of them (the bytes, or their mates, or where they are:
//                    read_past bytes after the block may be read too);
//   put_kept(k, out) then writes the mates of the bytes whose bits are set in `k` (a subset
//                    of the bases and line feeds), packed, at `out`, and returns their end.
//                    It may write up to two blocks' worth at `out`, whatever it keeps.
// count(word) is the number of ones in a word.
template <typename P>
concept BlockPrimitives = std::default_initializable<P> &&
    requires(P p, const char* bytes, std::uint64_t kept, char* out) {
  { P::with_returns } -> std::convertible_to<bool>;
  { p.masks(bytes) } -> std::same_as<Masks>;
  { p.put_kept(kept, out) } -> std::same_as<char*>;
  { P::count(kept) } -> std::same_as<std::int64_t>;
};

// Picks which bytes of each block are answered: the base letters, and the line feeds that
// end a line of at least one character. A line feed ends an empty line when it starts a line
// itself, or when it follows a carriage return that does. Blocks are given in order: where
// the lines of one start depends on the block before.
template <bool Returns>
class KeptBytes {
 public:
  std::uint64_t of_block(const Masks& m) {
    const std::uint64_t starts = (m.feeds << 1) | starts_carry_;
    std::uint64_t empty_ends = starts;
    if constexpr (Returns) {
      const std::uint64_t first_returns = m.returns & starts;
      empty_ends |= (first_returns << 1) | first_return_carry_;
      first_return_carry_ = first_returns >> 63;
    }
    starts_carry_ = m.feeds >> 63;
    return m.bases | (m.feeds & ~empty_ends);
  }

 private:
  std::uint64_t starts_carry_ = 1;  // the first byte of all starts a line
  std::uint64_t first_return_carry_ = 0;
};

// The bits of `mask` up to and including bit `last`.
constexpr std::uint64_t up_to(std::uint64_t mask, int last) {
  return mask & (~std::uint64_t{0} >> (63 - last));
}

// The answers to a span's whole lines, block by block. `Limited`: the span may hold more
// lines than are wanted, so the walk counts them down.
template <BlockPrimitives P, bool Limited>
class Walk {
 public:
  Walk(std::string_view lines, std::int64_t most, char* out)
      : lines_(lines), out_(out), left_(most) {}

  // Answers the block at `at`, whose bytes are at `bytes`; false once the answers end.
  bool step(const char* bytes, std::size_t at) {
    const Masks masks = primitives_.masks(bytes);
    std::uint64_t kept = kept_.of_block(masks);
    std::uint64_t feeds = masks.feeds;
    // The line the block's first line feed ends, or that goes on past the block: too long
    // when it holds 255 bytes before its line feed, unless the last is a carriage return.
    const std::size_t line_bytes = open_ + static_cast<std::size_t>(std::countr_zero(feeds));
    if (line_bytes >= max_strand_length + 1) [[unlikely]] {
      if (too_long(feeds, line_bytes, at)) return false;
    }
    bool last = false;
    if constexpr (Limited) {
      if (P::count(feeds) >= left_) [[unlikely]] {
        // The last line to take ends in this block: nothing after its line feed counts.
        std::uint64_t later = feeds;
        for (std::int64_t skip = left_; skip > 1; --skip)
          later &= later - 1;
        const int end = std::countr_zero(later);
        kept = up_to(kept, end);
        feeds = up_to(feeds, end);
        last = true;
      }
      left_ -= P::count(feeds);
    }
    count_ += P::count(feeds);
    // How much of the next line the block holds, after its last line feed.
    open_ = feeds != 0 ? static_cast<std::size_t>(std::countl_zero(feeds)) : open_ + block;
    end_ = at + block;
    out_ = primitives_.put_kept(kept, out_);
    if constexpr (Limited) return !last;
    return true;
  }

  // What was taken and written: up to the last line feed reached. Before a line too long,
  // the answers end with the line before it, although more of them may have been written.
  Mated result() const { return {end_ - open_, count_, out_}; }

 private:
  // Whether the line is too long, now that it holds `line_bytes` bytes before its line feed
  // (or, without one in the block, before the block's end). If it is, the walk ends before
  // it, and its answers written so far, the mates of its base letters before this block, are
  // taken back.
  [[gnu::cold]] bool too_long(std::uint64_t feeds, std::size_t line_bytes, std::size_t at) {
    const bool ends_here = feeds != 0;
    const std::size_t start = at - open_;
    const bool cr_before_feed = ends_here && lines_[start + line_bytes - 1] == '\r';
    if (line_bytes == max_strand_length + 1 && (!ends_here || cr_before_feed)) return false;
    const std::string_view written = lines_.substr(start, open_);
    out_ -= std::count_if(written.begin(), written.end(),
                          [](char c) { return is_base(static_cast<unsigned char>(c)); });
    end_ = at;
    return true;
  }

  P primitives_;
  std::string_view lines_;
  char* out_;
  KeptBytes<P::with_returns> kept_;
  std::int64_t left_;
  std::int64_t count_ = 0;
  std::size_t open_ = 0;  // the bytes of the line the walk is in, so far
  std::size_t end_ = 0;   // where the walk is: the end of the last block
};

// How far past a block its primitives may read: a block more, and a byte.
constexpr std::size_t read_past = block + 1;

// The last bytes of a span, as whole blocks padded with zeros, which are nothing to keep, and
// with room to read past them.
class Tail {
 public:
  static constexpr std::size_t most = 2 * block;

  const char* hold(const char* data, std::size_t size) {
    std::memcpy(bytes_.data(), data, size);
    return bytes_.data();
  }

 private:
  std::array<char, most + read_past> bytes_{};
};

// The span's blocks straight where they can be read past, then its last bytes from a padded
// copy.
template <BlockPrimitives P, bool Limited>
Mated walk(std::string_view lines, std::int64_t most, char* out) {
  Walk<P, Limited> answers(lines, most, out);
  std::size_t at = 0;
  for (; at + block + read_past <= lines.size(); at += block) {
    if (!answers.step(lines.data() + at, at)) return answers.result();
  }
  // Always some: the blocks above leave more than read_past bytes.
  static_assert(block + read_past <= Tail::most + 1);
  Tail tail;
  const char* const held = tail.hold(lines.data() + at, lines.size() - at);
  for (std::size_t from = 0; at + from < lines.size(); from += block) {
    if (!answers.step(held + from, at + from)) break;
  }
  return answers.result();
}

// A path's whole walk, from its primitives for spans with and without carriage returns:
// carriage returns matter only where lines end in CR LF. With `Scan`, a span without any,
// found by a search of the span first, is walked without looking for them; primitives that
// look for them more cheaply than that search leave it out. A span of fewer bytes than
// `most` holds fewer lines, so the walk need not count them down.
template <template <bool> class Primitives, bool Scan = true>
Mated mate_with(std::string_view lines, std::int64_t most, char* out) {
  const bool limited = most < static_cast<std::int64_t>(lines.size());
  if (!Scan || std::memchr(lines.data(), '\r', lines.size()) != nullptr) {
    return limited ? walk<Primitives<true>, true>(lines, most, out)
                   : walk<Primitives<true>, false>(lines, most, out);
  }
  return limited ? walk<Primitives<false>, true>(lines, most, out)
                 : walk<Primitives<false>, false>(lines, most, out);
}

// Whether a mask has at most two bits set.
constexpr bool at_most_two(std::uint64_t bits) {
  const std::uint64_t but_one = bits & (bits - 1);
  return (but_one & (but_one - 1)) == 0;
}

// How many bits a mask of at most two has, without a library call where the processor has
// no instruction to count them.
constexpr std::size_t count_of_two(std::uint64_t bits) {
  return static_cast<std::size_t>(bits != 0) + static_cast<std::size_t>((bits & (bits - 1)) != 0);
}

// A block with one or two bytes dropped (a carriage return, an N), packed as a few whole
// pieces rather than eight by eight: all 64 mates, then the mates after each dropped byte
// again, moved back over it, each in a whole block's move. `put_from(from, out)` writes at
// `out` the mates of the 64 bytes that start at the block's byte `from`.
template <typename PutFrom>
char* put_few_dropped(std::uint64_t kept, char* out, PutFrom put_from) {
  const std::uint64_t dropped = ~kept;
  const auto first = static_cast<std::size_t>(std::countr_zero(dropped));
  put_from(0, out);
  put_from(first + 1, out + first);
  if (const std::uint64_t later = dropped & (dropped - 1); later != 0) {
    const auto second = static_cast<std::size_t>(std::countr_zero(later));
    put_from(second + 1, out + second - 1);
    return out + block - 2;
  }
  return out + block - 1;
}

// A block's mates stored in memory, for the primitives to pack a block that drops few bytes,
// or keeps few, as a few whole pieces rather than eight by eight. Whatever lies past the
// mates is zeros, read only to be written where nothing is kept.
class Staged {
 public:
  // Where put_kept's primitives store the block's 64 mates first.
  char* mates() { return bytes_.data(); }

  // With one or two bytes dropped, from the stored mates.
  char* put_few_dropped(std::uint64_t kept, char* out) const {
    return helixmate::put_few_dropped(kept, out, [this](std::size_t from, char* to) {
      std::memcpy(to, bytes_.data() + from, block);
    });
  }

  // With at most two bytes kept: each on its own. A second that is not there is at 64.
  char* put_few_kept(std::uint64_t kept, char* out) const {
    out[0] = bytes_[static_cast<std::size_t>(std::countr_zero(kept))];
    out[1] = bytes_[static_cast<std::size_t>(std::countr_zero(kept & (kept - 1)))];
    return out + count_of_two(kept);
  }

 private:
  alignas(block) std::array<char, 2 * block + 2> bytes_{};
};

// ---- tables that several processors' primitives look bytes up in

// By the low four bits of a byte, the one base letter that has them, for the paths that
// look bytes up by nibble: no two base letters share their low four bits. A nibble of no
// base letter holds a byte whose low bits differ, so that nothing matches it.
constexpr std::array<char, 16> letter_by_nibble = [] {
  std::array<char, 16> table{};
  for (std::size_t nibble = 0; nibble != table.size(); ++nibble)
    table[nibble] = static_cast<char>(nibble ^ 1);
  for (const char letter : base_letters)
    table[static_cast<std::size_t>(letter & 0xf)] = letter;
  return table;
}();

// By the same nibble, what a base letter is XORed with to give its mate; 0 for any other,
// so that a line feed stays one.
constexpr std::array<char, 16> flip_by_nibble = [] {
  std::array<char, 16> table{};
  for (const char letter : base_letters) {
    table[static_cast<std::size_t>(letter & 0xf)] =
        static_cast<char>(mate_flip(static_cast<unsigned char>(letter)));
  }
  return table;
}();

static_assert(
    [] {
      for (const char letter : base_letters) {
        if (letter_by_nibble[static_cast<std::size_t>(letter & 0xf)] != letter) return false;
      }
      return flip_by_nibble['\n' & 0xf] == 0;
    }(),
    "two base letters share a nibble, or a line feed would change");

// For each set of kept bytes among eight, how many there are.
constexpr std::array<std::uint8_t, 256> kept_count = [] {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t kept = 0; kept < 256; ++kept)
    table[kept] = static_cast<std::uint8_t>(std::popcount(kept));
  return table;
}();

// For each set of kept bytes among eight, where they are: the shuffle that packs them, one
// byte per place; for eight bytes at the start of 16, and at their end.
constexpr std::array<std::uint64_t, 256> packing_order = [] {
  std::array<std::uint64_t, 256> table{};
  for (std::size_t kept = 0; kept < 256; ++kept) {
    int placed = 0;
    for (int i = 0; i < 8; ++i) {
      if ((kept >> i) & 1) table[kept] |= static_cast<std::uint64_t>(i) << (8 * placed++);
    }
  }
  return table;
}();

constexpr std::array<std::uint64_t, 256> packing_order_high = [] {
  std::array<std::uint64_t, 256> table = packing_order;
  for (std::uint64_t& order : table)
    order += 0x0808080808080808;
  return table;
}();

// ---- each processor's paths, from the file of its primitives

// Paths, up to `Most` of them, in the order they are added.
template <std::size_t Most>
class PathList {
 public:
  void add(const MatePath& path) { path_[count_++] = path; }
  void add(std::span<const MatePath> paths) {
    for (const MatePath& path : paths)
      add(path);
  }
  std::span<const MatePath> all() const { return std::span(path_).first(count_); }

 private:
  std::array<MatePath, Most> path_{};
  std::size_t count_ = 0;
};

// x86: those of AVX-512, AVX2 and SSSE3 this processor runs, fastest first.
std::span<const MatePath> x86_paths();
// 64-bit Arm: NEON.
std::span<const MatePath> arm_paths();
// Any processor.
Mated mate_portable(std::string_view lines, std::int64_t most, char* out);

}  // namespace helixmate
