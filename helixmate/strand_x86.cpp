// The kernel's primitives for x86: SSSE3, AVX2 and AVX-512, each compiled for its own
// instructions and taken only where the processor has them.

#include <immintrin.h>

#include <array>
#include <bit>

#include "strand_blocks.hpp"

#if defined(__GLIBC__) && __has_include(<sys/platform/x86.h>)
#define HELIXMATE_GLIBC_FEATURES 1
// The header names its result type _Bool, which C++ knows only in GCC.
#define _Bool bool  // NOLINT(bugprone-reserved-identifier)
#include <sys/platform/x86.h>
#undef _Bool
#endif

namespace helixmate {
namespace {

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
// The same for a lambda, which takes them only in GCC's own form.
#define HELIXMATE_SSSE3_LAMBDA __attribute__((target("ssse3,popcnt")))
#define HELIXMATE_AVX2_LAMBDA __attribute__((target("avx2,bmi,popcnt")))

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

// The kept bytes among 16 mates, packed at `out`: each eight by its shuffle, the second
// stored where the kept bytes of the first end. Built for SSSE3, and inlined into AVX2's
// primitives as well.
[[HELIXMATE_SSSE3]] inline char* pack16(__m128i mates, std::uint64_t kept, char* out) {
  const std::size_t first = kept & 0xff;
  const std::size_t second = kept >> 8;
  const __m128i order = _mm_castpd_si128(_mm_loadh_pd(
      _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&packing_order[first]))),
      reinterpret_cast<const double*>(&packing_order_high[second])));
  const __m128i packed = _mm_shuffle_epi8(mates, order);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), packed);
  _mm_storeh_pd(reinterpret_cast<double*>(out + kept_count[first]), _mm_castsi128_pd(packed));
  return out + std::popcount(kept);
}

template <bool Returns>
struct Ssse3 {
  static constexpr bool with_returns = Returns;
  [[HELIXMATE_SSSE3]] static std::int64_t count(std::uint64_t word) { return std::popcount(word); }

  [[HELIXMATE_SSSE3]] Masks masks(const char* data) {
    data_ = data;
    Masks m{0, 0, 0};
    for (std::size_t q = 0; q < 4; ++q) {
      bytes_[q] = load(data + 16 * q);
      m.feeds |= std::uint64_t{equal16(bytes_[q], '\n')} << (16 * q);
      if constexpr (Returns) m.returns |= std::uint64_t{equal16(bytes_[q], '\r')} << (16 * q);
      m.bases |= std::uint64_t{bases16(bytes_[q])} << (16 * q);
    }
    return m;
  }
  [[HELIXMATE_SSSE3]] char* put_kept(std::uint64_t kept, char* out) {
    __m128i mates[4];  // not std::array, whose template argument would lose the type's attributes
    for (std::size_t q = 0; q < 4; ++q)
      mates[q] = mates16(bytes_[q]);
    if (kept == ~std::uint64_t{0}) {  // all kept, the common case
      put_all(mates, out);
      return out + block;
    }
    if (at_most_two(~kept)) {  // a carriage return, an N
      return put_few_dropped(kept, out, [&](std::size_t from, char* to) HELIXMATE_SSSE3_LAMBDA {
        if (from == 0) {
          put_all(mates, to);
        } else {
          put_mates(data_ + from, to);
        }
      });
    }
    if (at_most_two(kept)) {  // a run of lower case or N: line feeds only
      put_all(mates, staged_.mates());
      return staged_.put_few_kept(kept, out);
    }
    for (std::size_t q = 0; q < 4; ++q)
      out = pack16(mates[q], (kept >> (16 * q)) & 0xffff, out);
    return out;
  }

 private:
  [[HELIXMATE_SSSE3]] static __m128i load(const char* data) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
  }
  // The block's mates, at `out`.
  [[HELIXMATE_SSSE3]] static void put_all(const __m128i (&mates)[4], char* out) {
    for (std::size_t q = 0; q < 4; ++q)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * q), mates[q]);
  }
  // The mates of the 64 bytes at `from`, whatever they are, at `out`.
  [[HELIXMATE_SSSE3]] static void put_mates(const char* from, char* out) {
    for (std::size_t q = 0; q < 4; ++q)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * q), mates16(load(from + 16 * q)));
  }

  const char* data_ = nullptr;
  __m128i bytes_[4];
  Staged staged_;
};

template <bool Returns>
struct Avx2 {
  static constexpr bool with_returns = Returns;
  static constexpr auto letters = widened<32>(letter_by_nibble);
  static constexpr auto flips = widened<32>(flip_by_nibble);

  [[HELIXMATE_AVX2]] static std::int64_t count(std::uint64_t word) { return std::popcount(word); }
  [[HELIXMATE_AVX2]] static __m256i load(const char* data) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data));
  }
  [[HELIXMATE_AVX2]] static std::uint64_t bits(__m256i low, __m256i high) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
           std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))} << 32;
  }
  [[HELIXMATE_AVX2]] static std::uint64_t equal(__m256i low, __m256i high, char c) {
    const __m256i wanted = _mm256_set1_epi8(c);
    return bits(_mm256_cmpeq_epi8(low, wanted), _mm256_cmpeq_epi8(high, wanted));
  }

  [[HELIXMATE_AVX2]] static __m256i bases(__m256i bytes) {
    return _mm256_cmpeq_epi8(bytes, _mm256_shuffle_epi8(load(letters.data()), bytes));
  }

  [[HELIXMATE_AVX2]] Masks masks(const char* data) {
    data_ = data;
    bytes_[0] = load(data);
    bytes_[1] = load(data + 32);
    return {equal(bytes_[0], bytes_[1], '\n'), Returns ? equal(bytes_[0], bytes_[1], '\r') : 0,
            bits(bases(bytes_[0]), bases(bytes_[1]))};
  }
  [[HELIXMATE_AVX2]] char* put_kept(std::uint64_t kept, char* out) {
    const __m256i by_nibble = load(flips.data());
    const __m256i low = _mm256_xor_si256(bytes_[0], _mm256_shuffle_epi8(by_nibble, bytes_[0]));
    const __m256i high = _mm256_xor_si256(bytes_[1], _mm256_shuffle_epi8(by_nibble, bytes_[1]));
    if (kept == ~std::uint64_t{0}) {  // all kept, the common case
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), low);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), high);
      return out + block;
    }
    if (at_most_two(~kept)) {  // a carriage return, an N
      return put_few_dropped(kept, out, [&](std::size_t from, char* to) HELIXMATE_AVX2_LAMBDA {
        if (from == 0) {
          _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), low);
          _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 32), high);
        } else {
          put_mates(data_ + from, to);
        }
      });
    }
    if (at_most_two(kept)) {  // a run of lower case or N: line feeds only
      _mm256_store_si256(reinterpret_cast<__m256i*>(staged_.mates()), low);
      _mm256_store_si256(reinterpret_cast<__m256i*>(staged_.mates() + 32), high);
      return staged_.put_few_kept(kept, out);
    }
    out = pack16(_mm256_castsi256_si128(low), kept & 0xffff, out);
    out = pack16(_mm256_extracti128_si256(low, 1), (kept >> 16) & 0xffff, out);
    out = pack16(_mm256_castsi256_si128(high), (kept >> 32) & 0xffff, out);
    return pack16(_mm256_extracti128_si256(high, 1), kept >> 48, out);
  }

 private:
  // The mates of the 64 bytes at `from`, whatever they are, at `out`.
  [[HELIXMATE_AVX2]] static void put_mates(const char* from, char* out) {
    const __m256i by_nibble = load(flips.data());
    const __m256i low = load(from);
    const __m256i high = load(from + 32);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        _mm256_xor_si256(low, _mm256_shuffle_epi8(by_nibble, low)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32),
                        _mm256_xor_si256(high, _mm256_shuffle_epi8(by_nibble, high)));
  }

  const char* data_ = nullptr;
  __m256i bytes_[2];
  Staged staged_;
};

template <bool Returns>
struct Avx512 {
  static constexpr bool with_returns = Returns;
  static constexpr auto letters = widened<64>(letter_by_nibble);
  static constexpr auto flips = widened<64>(flip_by_nibble);

  [[HELIXMATE_AVX512]] static std::int64_t count(std::uint64_t word) { return std::popcount(word); }
  [[HELIXMATE_AVX512]] static __m512i load(const char* data) { return _mm512_loadu_si512(data); }
  [[HELIXMATE_AVX512]] Masks masks(const char* data) {
    bytes_ = load(data);
    return {_mm512_cmpeq_epi8_mask(bytes_, _mm512_set1_epi8('\n')),
            Returns ? _mm512_cmpeq_epi8_mask(bytes_, _mm512_set1_epi8('\r')) : 0,
            _mm512_cmpeq_epi8_mask(bytes_, _mm512_shuffle_epi8(load(letters.data()), bytes_))};
  }
  [[HELIXMATE_AVX512]] char* put_kept(std::uint64_t kept, char* out) const {
    const __m512i mates = _mm512_xor_si512(bytes_, _mm512_shuffle_epi8(load(flips.data()), bytes_));
    _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(kept, mates));
    return out + std::popcount(kept);
  }

 private:
  __m512i bytes_;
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

// What the processor has, and the operating system lets programs use. Where glibc is the C
// library, it asked the processor once at start and is asked here; elsewhere, the compiler's
// runtime asks the processor itself.
#ifdef HELIXMATE_GLIBC_FEATURES
#define HELIXMATE_HAS(glibc_name, builtin_name) CPU_FEATURE_ACTIVE(glibc_name)
#else
#define HELIXMATE_HAS(glibc_name, builtin_name) __builtin_cpu_supports(builtin_name)
#endif

PathList<3> runnable_paths() {
#ifndef HELIXMATE_GLIBC_FEATURES
  __builtin_cpu_init();
#endif
  PathList<3> found;
  const bool popcnt = HELIXMATE_HAS(POPCNT, "popcnt");
  const bool bmi = popcnt && HELIXMATE_HAS(BMI1, "bmi");
  if (bmi && HELIXMATE_HAS(AVX512F, "avx512f") && HELIXMATE_HAS(AVX512BW, "avx512bw") &&
      HELIXMATE_HAS(AVX512_VBMI2, "avx512vbmi2")) {
    found.add({"avx512", mate_avx512});
  }
  if (bmi && HELIXMATE_HAS(AVX2, "avx2")) found.add({"avx2", mate_avx2});
  if (popcnt && HELIXMATE_HAS(SSSE3, "ssse3")) found.add({"ssse3", mate_ssse3});
  return found;
}

static_assert(BlockPrimitives<Ssse3<false>> && BlockPrimitives<Avx2<true>> &&
              BlockPrimitives<Avx512<false>>);

}  // namespace

std::span<const MatePath> x86_paths() {
  static const PathList<3> paths = runnable_paths();
  return paths.all();
}

}  // namespace helixmate
