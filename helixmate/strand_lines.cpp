#include "strand_lines.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "bases.hpp"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define HELIXMATE_X86 1
#include <immintrin.h>
#endif

#if defined(__aarch64__) && !defined(__ARM_BIG_ENDIAN)
#define HELIXMATE_NEON 1
#include <arm_neon.h>
#endif

namespace helixmate {
namespace {

// The work goes block by block; every line but the first of a block is shorter than one.
constexpr std::size_t block = 64;
static_assert(max_strand_length + 1 >= block);
static_assert(mate_slack >= block);

// What matters about each byte of a block, one bit per byte, bit i for byte i.
struct Masks {
  std::uint64_t feeds;    // line feeds
  std::uint64_t returns;  // carriage returns
  std::uint64_t bases;    // base letters
};

// Picks which bytes of each block are answered: the base letters, and the line feeds that
// end a line of at least one character. A line feed ends an empty line when it starts a line
// itself, or when it follows a carriage return that does. Blocks are given in order: where
// the lines of one start depends on the block before.
class KeptBytes {
 public:
  std::uint64_t of_block(const Masks& m) {
    const std::uint64_t starts = (m.feeds << 1) | starts_carry_;
    const std::uint64_t first_returns = m.returns & starts;
    const std::uint64_t empty_ends = starts | (first_returns << 1) | first_return_carry_;
    starts_carry_ = m.feeds >> 63;
    first_return_carry_ = first_returns >> 63;
    return m.bases | (m.feeds & ~empty_ends);
  }

 private:
  std::uint64_t starts_carry_ = 1;  // the first byte of all starts a line
  std::uint64_t first_return_carry_ = 0;
};

// Whether the line from `start` to the line feed at `feed` is longer than
// max_strand_length; a carriage return right before its line feed does not count.
bool too_long(const char* data, std::size_t start, std::size_t feed) {
  const std::size_t length = feed - start - (feed > start && data[feed - 1] == '\r' ? 1 : 0);
  return length > max_strand_length;
}

// The bits of `mask` up to and including bit `last`.
constexpr std::uint64_t up_to(std::uint64_t mask, int last) {
  return mask & (~std::uint64_t{0} >> (63 - last));
}

// The last bytes of a span, as a whole block padded with zeros, which are nothing to keep.
class Tail {
 public:
  const char* hold(const char* data, std::size_t size) {
    std::memcpy(bytes_.data(), data, size);
    return bytes_.data();
  }

 private:
  std::array<char, block> bytes_{};
};

// The answers to a span's whole lines, block by block: each block's masks, from `Isa`, give
// both its answers and where its lines end.
template <typename Isa>
class Answers {
 public:
  Answers(std::string_view lines, std::int64_t most, char* out)
      : lines_(lines), out_(out), left_(most), last_line_out_(out) {}

  // Answers the block at `at`, whose bytes are at `bytes`; false once the answers end.
  bool step(const char* bytes, std::size_t at) {
    const Masks masks = isa_.masks(bytes);
    std::uint64_t answered = kept_.of_block(masks);
    if (std::uint64_t feeds = masks.feeds; feeds == 0) {
      ++blocks_without_feed_;
    } else {
      // Only a block's first line feed can end a line longer than a block, and that line
      // can be too long only after three blocks without a line feed.
      if (blocks_without_feed_ > 2 &&
          too_long(lines_.data(), start(),
                   at + static_cast<std::size_t>(std::countr_zero(feeds)))) {
        too_long_ = true;
        return false;
      }
      blocks_without_feed_ = 0;
      std::int64_t found = Isa::count(feeds);
      if (found >= left_) {
        // The last line to take ends in this block: nothing after its line feed counts.
        for (std::int64_t skip = left_; skip > 1; --skip)
          feeds &= feeds - 1;
        const int last = std::countr_zero(feeds);
        answered = up_to(answered, last);
        feeds = up_to(feeds, last);
        found = left_;
      }
      count_ += found;
      left_ -= found;
      last_feeds_ = feeds;
      last_feeds_at_ = at;
      last_feeds_answered_ = answered;
      last_line_out_ = out_;
    }
    out_ = isa_.put_kept(bytes, answered, out_);
    return left_ > 0;
  }

  // What was taken and written. Before a line too long, the answers end with the line
  // before it, although more of them may have been written.
  Mated result() const {
    if (!too_long_) return {start(), count_, out_};
    char* end = last_line_out_;
    if (last_feeds_ != 0) {
      end += std::popcount(up_to(last_feeds_answered_, 63 - std::countl_zero(last_feeds_)));
    }
    return {start(), count_, end};
  }

 private:
  // Where the line the walk is in starts: after the last line feed.
  std::size_t start() const {
    return last_feeds_ == 0
               ? 0
               : last_feeds_at_ + block - static_cast<std::size_t>(std::countl_zero(last_feeds_));
  }

  Isa isa_;
  std::string_view lines_;
  char* out_;
  KeptBytes kept_;
  std::int64_t left_;
  std::int64_t count_ = 0;
  std::uint64_t last_feeds_ = 0;  // the line feeds of the last block that had any
  std::size_t last_feeds_at_ = 0;
  std::uint64_t last_feeds_answered_ = 0;  // and which of its bytes were answered
  char* last_line_out_;                    // where its answers start
  int blocks_without_feed_ = 0;
  bool too_long_ = false;
};

// The span's full blocks straight, then its last bytes from a padded copy.
template <typename Isa>
Mated mate_with(std::string_view lines, std::int64_t most, char* out) {
  Answers<Isa> answers(lines, most, out);
  std::size_t at = 0;
  for (; at + block <= lines.size(); at += block) {
    if (!answers.step(lines.data() + at, at)) return answers.result();
  }
  if (at < lines.size()) {
    Tail tail;
    answers.step(tail.hold(lines.data() + at, lines.size() - at), at);
  }
  return answers.result();
}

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

// For each set of kept bytes among eight, how many there are.
constexpr std::array<std::uint8_t, 256> kept_count = [] {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t kept = 0; kept < 256; ++kept)
    table[kept] = static_cast<std::uint8_t>(std::popcount(kept));
  return table;
}();

// ---- any processor: 64-bit words and the vector extensions of GCC and Clang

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

// Blocks of bytes in the vector extensions of GCC and Clang, which lower them to what the
// processor has. `Returns`: whether the span holds any carriage return to look for.
template <bool Returns>
struct Portable {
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

  // The ones of a word of line feeds, without a library call where the processor has no
  // instruction for it: one step per line, as few as a block holds.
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
  char* put_kept(const char*, std::uint64_t kept, char* out) const {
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

// Carriage returns matter only where lines end in CR LF: a span without any is walked
// without looking for them.
[[gnu::flatten]] Mated mate_portable(std::string_view lines, std::int64_t most, char* out) {
  if (std::memchr(lines.data(), '\r', lines.size()) == nullptr) {
    return mate_with<Portable<false>>(lines, most, out);
  }
  return mate_with<Portable<true>>(lines, most, out);
}

#ifdef HELIXMATE_NEON

// ---- 64-bit Arm: NEON, on every such processor

struct Neon {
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

  // The masks; the block's bytes are kept for put_kept.
  Masks masks(const char* data) {
    const uint8x16_t letters = table(letter_by_nibble);
    const uint8x16_t low = vdupq_n_u8(0x0f);
    std::array<uint8x16_t, 4> feeds, returns, bases;
    for (std::size_t q = 0; q < 4; ++q) {
      bytes_[q] = vld1q_u8(reinterpret_cast<const std::uint8_t*>(data) + 16 * q);
      feeds[q] = vceqq_u8(bytes_[q], vdupq_n_u8('\n'));
      returns[q] = vceqq_u8(bytes_[q], vdupq_n_u8('\r'));
      bases[q] = vceqq_u8(bytes_[q], vqtbl1q_u8(letters, vandq_u8(bytes_[q], low)));
    }
    // Line feeds and base letters gathered together, one in each half.
    const uint64x2_t both =
        vreinterpretq_u64_u8(vpaddq_u8(placed_sums(feeds[0], feeds[1], feeds[2], feeds[3]),
                                       placed_sums(bases[0], bases[1], bases[2], bases[3])));
    // Carriage returns are rare but for line ends: their mask is made only when there are.
    const uint8x16_t any_return =
        vorrq_u8(vorrq_u8(returns[0], returns[1]), vorrq_u8(returns[2], returns[3]));
    return {vgetq_lane_u64(both, 0),
            vmaxvq_u8(any_return) == 0
                ? 0
                : bits(placed_sums(returns[0], returns[1], returns[2], returns[3])),
            vgetq_lane_u64(both, 1)};
  }

  // The mates of the kept bytes, packed at `out`, eight at a time: each eight's bytes go
  // where the kept bytes before them end, from sums of the counts of the eights.
  char* put_kept(const char*, std::uint64_t kept, char* out) const {
    const uint8x16_t flips = table(flip_by_nibble);
    const uint8x16_t low = vdupq_n_u8(0x0f);
    std::array<uint8x16_t, 4> mates;
    for (std::size_t q = 0; q < 4; ++q)
      mates[q] = veorq_u8(bytes_[q], vqtbl1q_u8(flips, vandq_u8(bytes_[q], low)));
    auto* const to = reinterpret_cast<std::uint8_t*>(out);
    if (kept == ~std::uint64_t{0}) {  // all kept, the common case
      for (std::size_t q = 0; q < 4; ++q)
        vst1q_u8(to + 16 * q, mates[q]);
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
      vst1_u8(to + start, vqtbl1_u8(mates[eighth / 2], order));
    }
    return out + (ends >> 56);
  }

 private:
  std::array<uint8x16_t, 4> bytes_;
};

[[gnu::flatten]] Mated mate_neon(std::string_view lines, std::int64_t most, char* out) {
  return mate_with<Neon>(lines, most, out);
}

#endif

#ifdef HELIXMATE_X86

// ---- x86: SSSE3, AVX2 and AVX-512

// The same nibble tables, once for each 16 bytes of a wider register.
template <std::size_t width>
constexpr std::array<char, width> widened(const std::array<char, 16>& table) {
  std::array<char, width> copies{};
  for (std::size_t i = 0; i < width; ++i)
    copies[i] = table[i % 16];
  return copies;
}

#define HELIXMATE_SSSE3 gnu::target("ssse3,popcnt")
#define HELIXMATE_AVX2 gnu::target("avx2,bmi,popcnt")
#define HELIXMATE_AVX512 gnu::target("avx512f,avx512bw,avx512vbmi2,bmi,popcnt")

// The mates of 16 bytes, and which are base letters. A byte of 0x80 or more looks up 0,
// which it never equals.
[[HELIXMATE_SSSE3]] inline __m128i mates16(__m128i bytes) {
  const __m128i flips = _mm_loadu_si128(reinterpret_cast<const __m128i*>(flip_by_nibble.data()));
  return _mm_xor_si128(bytes, _mm_shuffle_epi8(flips, bytes));
}
[[HELIXMATE_SSSE3]] inline unsigned bases16(__m128i bytes) {
  const __m128i letters =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(letter_by_nibble.data()));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_shuffle_epi8(letters, bytes))));
}
[[HELIXMATE_SSSE3]] inline unsigned equal16(__m128i bytes, char c) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
}

// The kept bytes among 16 mates, packed at `out`, eight at a time.
[[HELIXMATE_SSSE3]] inline char* put_kept16(__m128i mates, unsigned kept, char* out) {
  const unsigned low = kept & 0xff;
  const unsigned high = (kept >> 8) & 0xff;
  const __m128i order = _mm_set_epi64x(static_cast<long long>(packing_order_high[high]),
                                       static_cast<long long>(packing_order[low]));
  const __m128i packed = _mm_shuffle_epi8(mates, order);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), packed);
  out += std::popcount(low);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_unpackhi_epi64(packed, packed));
  return out + std::popcount(high);
}

struct Ssse3 {
  [[HELIXMATE_SSSE3]] static std::int64_t count(std::uint64_t word) { return std::popcount(word); }
  [[HELIXMATE_SSSE3]] static __m128i load(const char* data, std::size_t quarter) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * quarter));
  }
  [[HELIXMATE_SSSE3]] static Masks masks(const char* data) {
    Masks m{0, 0, 0};
    for (std::size_t q = 0; q < 4; ++q) {
      const __m128i bytes = load(data, q);
      m.feeds |= std::uint64_t{equal16(bytes, '\n')} << (16 * q);
      m.returns |= std::uint64_t{equal16(bytes, '\r')} << (16 * q);
      m.bases |= std::uint64_t{bases16(bytes)} << (16 * q);
    }
    return m;
  }
  [[HELIXMATE_SSSE3]] static char* put_kept(const char* data, std::uint64_t kept, char* out) {
    for (std::size_t q = 0; q < 4; ++q) {
      const auto quarter = static_cast<unsigned>(kept >> (16 * q)) & 0xffff;
      out = put_kept16(mates16(load(data, q)), quarter, out);
    }
    return out;
  }
};

struct Avx2 {
  [[HELIXMATE_AVX2]] static std::int64_t count(std::uint64_t word) { return std::popcount(word); }
  [[HELIXMATE_AVX2]] static __m256i load(const char* data, std::size_t half) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + 32 * half));
  }
  [[HELIXMATE_AVX2]] static std::uint64_t equal(const char* data, char c) {
    const __m256i wanted = _mm256_set1_epi8(c);
    const auto low =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(load(data, 0), wanted)));
    const auto high =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(load(data, 1), wanted)));
    return low | std::uint64_t{high} << 32;
  }
  static constexpr auto letters = widened<32>(letter_by_nibble);
  static constexpr auto flips = widened<32>(flip_by_nibble);

  [[HELIXMATE_AVX2]] static Masks masks(const char* data) {
    const __m256i by_nibble = load(letters.data(), 0);
    std::uint64_t bases = 0;
    for (std::size_t h = 0; h < 2; ++h) {
      const __m256i bytes = load(data, h);
      const auto half = static_cast<std::uint32_t>(
          _mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_shuffle_epi8(by_nibble, bytes))));
      bases |= std::uint64_t{half} << (32 * h);
    }
    return {equal(data, '\n'), equal(data, '\r'), bases};
  }
  [[HELIXMATE_AVX2]] static char* put_kept(const char* data, std::uint64_t kept, char* out) {
    const __m256i by_nibble = load(flips.data(), 0);
    for (std::size_t h = 0; h < 2; ++h) {
      const __m256i bytes = load(data, h);
      const __m256i mates = _mm256_xor_si256(bytes, _mm256_shuffle_epi8(by_nibble, bytes));
      const auto half = static_cast<std::uint32_t>(kept >> (32 * h));
      if (half == 0xffffffff) {  // a run of bases, the common case
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), mates);
        out += 32;
      } else {
        out = put_kept16(_mm256_castsi256_si128(mates), half & 0xffff, out);
        out = put_kept16(_mm256_extracti128_si256(mates, 1), half >> 16, out);
      }
    }
    return out;
  }
};

struct Avx512 {
  [[HELIXMATE_AVX512]] static std::int64_t count(std::uint64_t word) { return std::popcount(word); }
  static constexpr auto letters = widened<64>(letter_by_nibble);
  static constexpr auto flips = widened<64>(flip_by_nibble);

  [[HELIXMATE_AVX512]] static __m512i load(const char* data) { return _mm512_loadu_si512(data); }
  [[HELIXMATE_AVX512]] static Masks masks(const char* data) {
    const __m512i bytes = load(data);
    return {_mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\n')),
            _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\r')),
            _mm512_cmpeq_epi8_mask(bytes, _mm512_shuffle_epi8(load(letters.data()), bytes))};
  }
  [[HELIXMATE_AVX512]] static char* put_kept(const char* data, std::uint64_t kept, char* out) {
    const __m512i bytes = load(data);
    const __m512i mates = _mm512_xor_si512(bytes, _mm512_shuffle_epi8(load(flips.data()), bytes));
    _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(kept, mates));
    return out + std::popcount(kept);
  }
};

[[HELIXMATE_SSSE3, gnu::flatten]] Mated mate_ssse3(std::string_view lines, std::int64_t most,
                                                   char* out) {
  return mate_with<Ssse3>(lines, most, out);
}
[[HELIXMATE_AVX2, gnu::flatten]] Mated mate_avx2(std::string_view lines, std::int64_t most,
                                                 char* out) {
  return mate_with<Avx2>(lines, most, out);
}
[[HELIXMATE_AVX512, gnu::flatten]] Mated mate_avx512(std::string_view lines, std::int64_t most,
                                                     char* out) {
  return mate_with<Avx512>(lines, most, out);
}

#endif

// The paths this processor can take, fastest first.
std::span<const MatePath> available_paths() {
#if defined(HELIXMATE_X86)
  __builtin_cpu_init();
  static const auto paths = [] {
    struct Paths {
      std::array<MatePath, 4> path;
      std::size_t count = 0;
    } found{};
    const bool bmi = __builtin_cpu_supports("bmi") && __builtin_cpu_supports("popcnt");
    if (bmi && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi2")) {
      found.path[found.count++] = {"avx512", mate_avx512};
    }
    if (bmi && __builtin_cpu_supports("avx2")) {
      found.path[found.count++] = {"avx2", mate_avx2};
    }
    if (__builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt")) {
      found.path[found.count++] = {"ssse3", mate_ssse3};
    }
    found.path[found.count++] = {"portable", mate_portable};
    return found;
  }();
  return std::span(paths.path).first(paths.count);
#elif defined(HELIXMATE_NEON)
  static constexpr std::array<MatePath, 2> paths = {
      {{"neon", mate_neon}, {"portable", mate_portable}}};
  return paths;
#else
  static constexpr std::array<MatePath, 1> paths = {{{"portable", mate_portable}}};
  return paths;
#endif
}

}  // namespace

std::span<const MatePath> mate_paths() {
  return available_paths();
}

Mated mate_lines(std::string_view lines, std::int64_t most, char* out) {
  static const auto mate = [] {
    const std::span<const MatePath> paths = available_paths();
#ifdef HELIXMATE_PATH
    // A benchmark's build: the path it names, where this processor runs it.
    for (const MatePath& path : paths) {
      if (std::string_view(path.name) == HELIXMATE_PATH) return path.mate;
    }
#endif
    return paths.front().mate;
  }();
  return mate(lines, most, out);
}

}  // namespace helixmate
