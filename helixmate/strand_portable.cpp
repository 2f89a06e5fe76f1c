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

// For each set of kept bytes among eight, how many there are.
constexpr std::array<std::uint8_t, 256> kept_count = [] {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t kept = 0; kept < 256; ++kept)
    table[kept] = static_cast<std::uint8_t>(std::popcount(kept));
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

  // The ones of a word, without a library call where the processor has no instruction for
  // it: one step per one, as few as a block holds of line feeds.
  static std::int64_t count(std::uint64_t word) {
    std::int64_t ones = 0;
    for (; word != 0; word &= word - 1)
      ++ones;
    return ones;
  }

  // One bit per byte of four vectors whose bytes are all ones or all zeros: each byte keeps
  // the bit of its place among eight, and a multiplication adds the eight.
  static std::uint64_t bits(const std::array<Bytes, 4>& yes) {
    constexpr Bytes place = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    std::array<std::uint8_t, 8> eights;
    for (std::size_t q = 0; q < 4; ++q) {
      const std::array<std::uint64_t, 2> two = words(yes[q] & place);
      for (std::size_t half = 0; half < 2; ++half)
        eights[2 * q + half] = static_cast<std::uint8_t>((two[half] * 0x0101010101010101) >> 56);
    }
    std::uint64_t mask = 0;
    std::memcpy(&mask, eights.data(), sizeof mask);
    if constexpr (std::endian::native == std::endian::big) mask = __builtin_bswap64(mask);
    return mask;
  }

  // The masks, and the mates of the block, kept for put_kept.
  Masks masks(const char* data) {
    std::array<Bytes, 4> feeds, returns, bases;
    for (std::size_t q = 0; q < 4; ++q) {
      const Bytes bytes = load(data, q);
      feeds[q] = bytes == all('\n');
      if constexpr (Returns) returns[q] = bytes == all('\r');
      const Bytes a_or_t = (bytes == all('A')) | (bytes == all('T'));
      bases[q] = a_or_t | (bytes == all('C')) | (bytes == all('G'));
      const Bytes flips = (a_or_t & all(mate_flip('A') ^ mate_flip('C'))) ^ all(mate_flip('C'));
      mates_[q] = bytes ^ (flips & bases[q]);
    }
    return {bits(feeds), Returns ? bits(returns) : 0, bits(bases)};
  }

  // The mates of the kept bytes, packed at `out`, 16 bytes at a time: two words of eight in
  // each step.
  char* put_kept(std::uint64_t kept, char* out) const {
    if (kept == ~std::uint64_t{0}) {
      std::memcpy(out, mates_.data(), block);
      return out + block;
    }
    // Which bytes each eight keeps.
    std::array<std::uint8_t, 8> eights;
    std::memcpy(eights.data(), &kept, sizeof kept);
    if constexpr (std::endian::native == std::endian::big)
      std::reverse(eights.begin(), eights.end());
    for (std::size_t q = 0; q < 4; ++q) {
      const std::size_t low = eights[2 * q];
      const std::size_t high = eights[2 * q + 1];
      Words two;
      std::memcpy(&two, &mates_[q], sizeof two);
      two &= Words{compress[low][0], compress[high][0]};
      for (std::size_t step = 0; step < 3; ++step) {
        const Words moving = two & Words{compress[low][step + 1], compress[high][step + 1]};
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
  std::array<Bytes, 4> mates_;
};

static_assert(BlockPrimitives<Portable<false>> && BlockPrimitives<Portable<true>>);

}  // namespace

[[gnu::flatten]] Mated mate_portable(std::string_view lines, std::int64_t most, char* out) {
  return mate_with<Portable>(lines, most, out);
}

}  // namespace helixmate
