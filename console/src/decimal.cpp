#include "decimal.hpp"

#include <cassert>
#include <cfloat>
#include <charconv>
#include <cstring>
#include <system_error>

namespace console {
namespace {

constexpr std::array<float, 11> powers_of_ten = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                                 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// A written exponent saturates here: far beyond the scale any input's length can give (one
// step per digit read), and far enough from the 64-bit limit that the two add safely.
constexpr std::int64_t exponent_cap = std::int64_t{1} << 60;

// Decimal magnitudes (the power of ten just above the value) beyond which a float is out of
// reach: above 10^39 nothing is finite, below 10^-46 everything rounds to zero.
constexpr std::int64_t largest_magnitude = 39;
constexpr std::int64_t smallest_magnitude = -46;

}  // namespace

void Decimal::integer_digit(char digit) {
  if (count_ == 0 && digit == '0') return;  // a leading zero
  if (count_ < kept_digits) {
    digits_[count_++] = digit;
    mantissa_ = mantissa_ * 10 + static_cast<std::uint64_t>(digit - '0');
  } else {
    dropped_nonzero_ = dropped_nonzero_ || digit != '0';
    ++scale_;
  }
}

void Decimal::fraction_digit(char digit) {
  assert(count_ > 0 || digit != '0');
  if (count_ < kept_digits) {
    digits_[count_++] = digit;
    mantissa_ = mantissa_ * 10 + static_cast<std::uint64_t>(digit - '0');
    --scale_;
  } else {
    dropped_nonzero_ = dropped_nonzero_ || digit != '0';
  }
}

void Decimal::fraction_zeros(std::int64_t count) {
  assert(count_ == 0);
  scale_ -= count;
}

void Decimal::exponent_digit(char digit) {
  exponent_ = exponent_ < exponent_cap / 10 ? exponent_ * 10 + (digit - '0') : exponent_cap;
}

std::optional<float> Decimal::to_float(bool negative) const {
  const float zero = negative ? -0.0f : 0.0f;
  if (count_ == 0) return zero;
  const std::int64_t scale = scale_ + (exponent_negative_ ? -exponent_ : exponent_);
#if FLT_EVAL_METHOD == 0
  // Few digits and a small scale: one exact operand, one exactly rounded operation.
  if (count_ <= 8 && mantissa_ <= (1u << 24) && scale >= -10 && scale <= 10) {
    const auto whole_digits = static_cast<float>(mantissa_);
    const float power = powers_of_ten[static_cast<std::size_t>(scale < 0 ? -scale : scale)];
    const float value = scale < 0 ? whole_digits / power : whole_digits * power;
    return negative ? -value : value;
  }
#endif
  // The value lies in [10^(magnitude-1), 10^magnitude): decide the far cases here, so that
  // the conversion below only ever sees a small exponent.
  const std::int64_t magnitude = static_cast<std::int64_t>(count_) + scale;
  if (magnitude > largest_magnitude) return std::nullopt;
  if (magnitude < smallest_magnitude) return zero;
  // Digits, then the exponent, as one decimal that from_chars rounds once to float; dropped
  // digits that were not all zeros as one more non-zero digit.
  std::array<char, kept_digits + 32> text;
  std::size_t length = 0;
  if (negative) text[length++] = '-';
  std::memcpy(text.data() + length, digits_.data(), count_);
  length += count_;
  std::int64_t exponent = scale;
  if (dropped_nonzero_) {
    text[length++] = '1';
    --exponent;
  }
  text[length++] = 'e';
  const auto exponent_end =
      std::to_chars(text.data() + length, text.data() + text.size(), exponent);
  float value = 0;
  const auto [end, error] = std::from_chars(text.data(), exponent_end.ptr, value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    // Too small rounds to zero; too large has no single-precision value.
    if (magnitude <= 0) return zero;
    return std::nullopt;
  }
  return value;
}

}  // namespace console
