// The kernel's primitives for 64-bit Arm: NEON, which every such processor has.

#include <arm_neon.h>

#include <array>
#include <bit>

#include "strand_blocks.hpp"

namespace helixmate {
namespace {

template <bool Returns>
struct Neon {
  static constexpr bool with_returns = Returns;

  static uint8x16_t table(const std::array<char, 16>& nibbles) {
    return vld1q_u8(reinterpret_cast<const std::uint8_t*>(nibbles.data()));
  }
  static std::int64_t count(std::uint64_t word) { return std::popcount(word); }

  // Each byte of four vectors whose bytes are all ones or all zeros, keeping the bit of its
  // place among eight; pairwise sums then gather the eights.
  static uint8x16_t placed_sums(uint8x16_t a, uint8x16_t b, uint8x16_t c, uint8x16_t d) {
    const uint8x16_t place = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    const uint8x16_t ab = vpaddq_u8(vandq_u8(a, place), vandq_u8(b, place));
    const uint8x16_t cd = vpaddq_u8(vandq_u8(c, place), vandq_u8(d, place));
    return vpaddq_u8(ab, cd);
  }
  // The bits of one byte per byte of 64, from placed_sums.
  static std::uint64_t bits(uint8x16_t sums) {
    return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(sums, sums)), 0);
  }

  // The masks, and the mates of the block, kept for put_kept.
  Masks masks(const char* data) {
    const uint8x16_t letters = table(letter_by_nibble);
    const uint8x16_t flips = table(flip_by_nibble);
    const uint8x16_t low = vdupq_n_u8(0x0f);
    std::array<uint8x16_t, 4> feeds, returns, bases;
    for (std::size_t q = 0; q < 4; ++q) {
      const uint8x16_t bytes = vld1q_u8(reinterpret_cast<const std::uint8_t*>(data) + 16 * q);
      const uint8x16_t nibbles = vandq_u8(bytes, low);
      feeds[q] = vceqq_u8(bytes, vdupq_n_u8('\n'));
      if constexpr (Returns) returns[q] = vceqq_u8(bytes, vdupq_n_u8('\r'));
      bases[q] = vceqq_u8(bytes, vqtbl1q_u8(letters, nibbles));
      mates_[q] = veorq_u8(bytes, vqtbl1q_u8(flips, nibbles));
    }
    // Line feeds and base letters gathered together, one in each half.
    const uint64x2_t both =
        vreinterpretq_u64_u8(vpaddq_u8(placed_sums(feeds[0], feeds[1], feeds[2], feeds[3]),
                                       placed_sums(bases[0], bases[1], bases[2], bases[3])));
    std::uint64_t return_bits = 0;
    if constexpr (Returns)
      return_bits = bits(placed_sums(returns[0], returns[1], returns[2], returns[3]));
    return {vgetq_lane_u64(both, 0), return_bits, vgetq_lane_u64(both, 1)};
  }

  // The mates of the kept bytes, packed at `out`, eight at a time: each eight's bytes go
  // where the kept bytes before them end, from sums of the counts of the eights.
  char* put_kept(std::uint64_t kept, char* out) const {
    auto* const to = reinterpret_cast<std::uint8_t*>(out);
    if (kept == ~std::uint64_t{0}) {  // all kept, the common case
      for (std::size_t q = 0; q < 4; ++q)
        vst1q_u8(to + 16 * q, mates_[q]);
      return out + block;
    }
    // Byte e: how many bytes the eights up to e keep.
    const std::uint64_t ends =
        vget_lane_u64(vreinterpret_u64_u8(vcnt_u8(vcreate_u8(kept))), 0) * 0x0101010101010101;
    for (std::size_t eighth = 0; eighth < 8; ++eighth) {
      const std::size_t start = eighth == 0 ? 0 : (ends >> (8 * eighth - 8)) & 0xff;
      const std::size_t eight = (kept >> (8 * eighth)) & 0xff;
      const uint8x8_t order =
          vcreate_u8(eighth % 2 == 0 ? packing_order[eight] : packing_order_high[eight]);
      vst1_u8(to + start, vqtbl1_u8(mates_[eighth / 2], order));
    }
    return out + (ends >> 56);
  }

 private:
  std::array<uint8x16_t, 4> mates_;
};

static_assert(BlockPrimitives<Neon<false>> && BlockPrimitives<Neon<true>>);

// Looking for carriage returns in each block costs less than a search of the span first.
[[gnu::flatten]] Mated mate_neon(std::string_view lines, std::int64_t most, char* out) {
  return mate_with<Neon, false>(lines, most, out);
}

constexpr std::array<MatePath, 1> neon = {{{"neon", mate_neon}}};

}  // namespace

std::span<const MatePath> arm_paths() {
  return neon;
}

}  // namespace helixmate
