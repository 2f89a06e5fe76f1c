// The kernel's primitives for any processor: 64-bit words and the vector extensions of GCC
// and Clang, which lower them to what the processor has, big-endian ones included.

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "strand_blocks.hpp"

namespace helixmate {
namespace {

// The bits of the byte at `place` among the eight of a 64-bit word, in the processor's own
// byte order, whatever it is.
constexpr std::uint64_t byte_bits(int place) {
  const int shift = std::endian::native == std::endian::little ? 8 * place : 56 - 8 * place;
  return std::uint64_t{0xff} << shift;
}

// Moves the bytes of a word `places` bytes toward its first one.
template <typename Word>
constexpr Word toward_first(Word word, int places) {
  if constexpr (std::endian::native == std::endian::little) {
    return word >> (8 * places);
  } else {
    return word << (8 * places);
  }
}

// For each set of kept bytes among eight, the masks that pack them toward the first byte in
// three steps, moving each byte by 1, 2 and 4 places as the count of dropped bytes before it
// has those bits: the compress of Hacker's Delight, by bytes. Its first mask keeps only the
// kept bytes.
constexpr std::array<std::array<std::uint64_t, 4>, 256> compress = [] {
  std::array<std::array<std::uint64_t, 4>, 256> table{};
  for (std::size_t kept = 0; kept < 256; ++kept) {
    std::array<int, 8> dropped_before{};
    int dropped = 0;
    for (int i = 0; i < 8; ++i) {
      dropped_before[static_cast<std::size_t>(i)] = dropped;
      if ((kept >> i) & 1) {
        table[kept][0] |= byte_bits(i);
      } else {
        ++dropped;
      }
    }
    // Where each kept byte is before each step; it moves in the steps whose bit its count of
    // dropped bytes has.
    std::array<int, 8> at{0, 1, 2, 3, 4, 5, 6, 7};
    for (int step = 0; step < 3; ++step) {
      for (std::size_t i = 0; i < 8; ++i) {
        if (((kept >> i) & 1) == 0 || ((dropped_before[i] >> step) & 1) == 0) continue;
        table[kept][static_cast<std::size_t>(step) + 1] |= byte_bits(at[i]);
        at[i] -= 1 << step;
      }
    }
  }
  return table;
}();

// Blocks of bytes in the vector extensions of GCC and Clang.
template <bool Returns>
struct Portable {
  static constexpr bool with_returns = Returns;
  using Bytes = unsigned char __attribute__((vector_size(16)));
  using Words = std::uint64_t __attribute__((vector_size(16)));

  static Bytes load(const char* data, std::size_t quarter) {
    Bytes bytes;
    std::memcpy(&bytes, data + 16 * quarter, sizeof bytes);
    return bytes;
  }
  static Bytes all(unsigned char c) { return Bytes{} + c; }
  static std::array<std::uint64_t, 2> words(Bytes bytes) {
    std::array<std::uint64_t, 2> two;
    std::memcpy(two.data(), &bytes, sizeof bytes);
    return two;
  }

  // The ones of a word. Where the processor may have no instruction for it, as x86-64 before
  // SSE4.2, without a library call: the bits summed in pairs, fours and eights, then the
  // eights by a multiplication.
  static std::int64_t count(std::uint64_t word) {
#if defined(__x86_64__) && !defined(__POPCNT__)
    // A block of line feeds has at most one, but where lines are short.
    if ((word & (word - 1)) == 0) return word != 0;
    word -= (word >> 1) & 0x5555555555555555;
    word = (word & 0x3333333333333333) + ((word >> 2) & 0x3333333333333333);
    word = (word + (word >> 4)) & 0x0f0f0f0f0f0f0f0f;
    return static_cast<std::int64_t>((word * 0x0101010101010101) >> 56);
#else
    return std::popcount(word);
#endif
  }

  // Each two neighbouring bytes of `a`, then of `b`, joined into one, in order.
  static Bytes joined_pairs(Bytes a, Bytes b) {
    return __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28,
                                   30) |
           __builtin_shufflevector(a, b, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
  }

  // One bit per byte of blocks whose bytes are all ones or all zeros, bit i for byte i: each
  // byte keeps the bit of its place among eight, and neighbours are joined, then neighbours of
  // those, until each byte holds its eight. Two blocks at once, or three, the third's bits
  // twice.
  template <std::size_t Blocks>
  static std::array<std::uint64_t, 2 * ((Blocks + 1) / 2)> bits(
      const std::array<std::array<Bytes, 4>, Blocks>& blocks) {
    constexpr Bytes place = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    // Each block's 64 bytes joined into 16, then the blocks two by two into 16.
    std::array<Bytes, Blocks> quarters;
    for (std::size_t b = 0; b < Blocks; ++b) {
      quarters[b] = joined_pairs(joined_pairs(blocks[b][0] & place, blocks[b][1] & place),
                                 joined_pairs(blocks[b][2] & place, blocks[b][3] & place));
    }
    std::array<std::uint64_t, 2 * ((Blocks + 1) / 2)> gathered;
    for (std::size_t b = 0; b < Blocks; b += 2) {
      const Bytes both = joined_pairs(quarters[b], quarters[b + 1 < Blocks ? b + 1 : b]);
      std::memcpy(&gathered[b], &both, sizeof both);
    }
    if constexpr (std::endian::native == std::endian::big) {
      for (std::uint64_t& mask : gathered)
        mask = __builtin_bswap64(mask);
    }
    return gathered;
  }

  // The four masks of two eights' compress, each for both: the first eight's in the first
  // word, the second's in the second.
  static std::array<Words, 4> step_masks(const std::array<std::uint64_t, 4>& first,
                                         const std::array<std::uint64_t, 4>& second) {
    std::array<Words, 4> steps;
    for (std::size_t pair = 0; pair < 4; pair += 2) {
      Words from_first, from_second;
      std::memcpy(&from_first, &first[pair], sizeof from_first);
      std::memcpy(&from_second, &second[pair], sizeof from_second);
      steps[pair] = __builtin_shufflevector(from_first, from_second, 0, 2);
      steps[pair + 1] = __builtin_shufflevector(from_first, from_second, 1, 3);
    }
    return steps;
  }

  // The masks; the mates of the block are stored for put_kept. C and G differ only in a bit
  // that no other byte with the rest of theirs has.
  Masks masks(const char* data) {
    std::array<Bytes, 4> feeds, bases, returns;
    for (std::size_t q = 0; q < 4; ++q) {
      const Bytes bytes = load(data, q);
      const Bytes a_or_t = (bytes == all('A')) | (bytes == all('T'));
      const Bytes c_or_g = (bytes & all(static_cast<unsigned char>(~('C' ^ 'G')))) == all('C');
      feeds[q] = bytes == all('\n');
      bases[q] = a_or_t | c_or_g;
      if constexpr (Returns) returns[q] = bytes == all('\r');
      const Bytes mates = bytes ^ ((a_or_t & all(mate_flip('A'))) | (c_or_g & all(mate_flip('C'))));
      std::memcpy(staged_.mates() + 16 * q, &mates, sizeof mates);
    }
    if constexpr (Returns) {
      const auto found = bits(std::array{feeds, bases, returns});
      return {found[0], found[2], found[1]};
    } else {
      const auto found = bits(std::array{feeds, bases});
      return {found[0], 0, found[1]};
    }
  }

  // The mates of the kept bytes, packed at `out`.
  char* put_kept(std::uint64_t kept, char* out) {
    if (kept == ~std::uint64_t{0}) {  // all kept, the common case
      std::memcpy(out, staged_.mates(), block);
      return out + block;
    }
    if (at_most_two(~kept) || at_most_two(kept)) {  // a carriage return, an N; a lower-case run
      return at_most_two(~kept) ? staged_.put_few_dropped(kept, out)
                                : staged_.put_few_kept(kept, out);
    }
    // Eight by eight, 16 bytes at a time: two words of eight in each step. Which bytes each
    // eight keeps:
    std::array<std::uint8_t, 8> eights;
    std::memcpy(eights.data(), &kept, sizeof kept);
    if constexpr (std::endian::native == std::endian::big)
      std::reverse(eights.begin(), eights.end());
    for (std::size_t q = 0; q < 4; ++q) {
      const std::size_t low = eights[2 * q];
      const std::size_t high = eights[2 * q + 1];
      // The masks of each step for both eights, two steps' from each pair of loads.
      const std::array<Words, 4> steps = step_masks(compress[low], compress[high]);
      Words two;
      std::memcpy(&two, staged_.mates() + 16 * q, sizeof two);
      two &= steps[0];
      for (std::size_t step = 0; step < 3; ++step) {
        const Words moving = two & steps[step + 1];
        two = (two ^ moving) | toward_first(moving, 1 << step);
      }
      std::memcpy(out, &two, 8);
      out += kept_count[low];
      std::memcpy(out, reinterpret_cast<const char*>(&two) + 8, 8);
      out += kept_count[high];
    }
    return out;
  }

 private:
  Staged staged_;  // the mates of the block
};

static_assert(BlockPrimitives<Portable<false>> && BlockPrimitives<Portable<true>>);

}  // namespace

[[gnu::flatten]] Mated mate_portable(std::string_view lines, std::int64_t most, char* out) {
  return mate_with<Portable>(lines, most, out);
}

}  // namespace helixmate
