#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace console {

// A decimal real as it is read, digit by digit, then rounded once to single precision. Its
// value is digits * 10^scale, leading zeros left out of the digits. Of its significant digits
// the first kept_digits are kept, more than any value halfway between two floats needs; the
// rest count only as zero or not, which rounds as the whole would.
class Decimal {
 public:
  static constexpr std::size_t kept_digits = 200;

  // Whether a digit other than a leading zero has come.
  bool significant() const { return count_ > 0; }

  // A digit before the decimal point.
  void integer_digit(char digit);
  // A digit after the point, once a significant digit has come; the zeros that come before
  // one, right after the point, come as their count.
  void fraction_digit(char digit);
  void fraction_zeros(std::int64_t count);
  // A digit of the written exponent, whose sign comes on its own.
  void exponent_digit(char digit);
  void negative_exponent() { exponent_negative_ = true; }

  // The value with its sign, rounded once to single precision; nothing where it is beyond the
  // largest float.
  [[nodiscard]] std::optional<float> to_float(bool negative) const;

 private:
  std::array<char, kept_digits + 1> digits_{};
  std::size_t count_ = 0;
  std::uint64_t mantissa_ = 0;  // the digits as a number, while they are few
  std::int64_t scale_ = 0;
  bool dropped_nonzero_ = false;
  std::int64_t exponent_ = 0;
  bool exponent_negative_ = false;
};

}  // namespace console
