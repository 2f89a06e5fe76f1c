// The decimal conversion: digits, a scale and an exponent rounded once to single precision,
// as C's strtof rounds them.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "decimal.hpp"

namespace {

using console::Decimal;

// The float of a decimal text ("-12.5e-3"), given to the conversion as the reader gives it:
// the zeros right after the point before any other digit as their count. Nothing where it is
// beyond single precision.
std::optional<float> converted(std::string_view text) {
  Decimal decimal;
  std::size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative || (!text.empty() && text[0] == '+')) ++at;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
    decimal.integer_digit(text[at]);
  if (at < text.size() && text[at] == '.') {
    for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
      if (!decimal.significant() && text[at] == '0') {
        std::size_t zeros = 0;
        while (at + zeros < text.size() && text[at + zeros] == '0')
          ++zeros;
        decimal.fraction_zeros(static_cast<std::int64_t>(zeros));
        at += zeros - 1;
      } else {
        decimal.fraction_digit(text[at]);
      }
    }
  }
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    const char sign = at < text.size() ? text[at] : '\0';
    if (sign == '-') decimal.negative_exponent();
    if (sign == '-' || sign == '+') ++at;
    for (; at < text.size(); ++at)
      decimal.exponent_digit(text[at]);
  }
  return decimal.to_float(negative);
}

std::uint32_t bits(float value) {
  return std::bit_cast<std::uint32_t>(value);
}

TEST(Decimal, RoundsOnceLikeTheCLibrary) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> digit(0, 9), length(1, 30), exponent(-60, 45);
  for (int i = 0; i < 20000; ++i) {
    const int digits = length(random), point = digit(random) % digits;
    std::string text;
    for (int n = 0; n < digits; ++n) {
      if (n == point) text += '.';
      text += static_cast<char>('0' + digit(random));
    }
    text += 'e';
    text += std::to_string(exponent(random));
    const float expected = std::strtof(text.c_str(), nullptr);
    const std::optional<float> value = converted(text);
    if (std::isinf(expected)) {
      ASSERT_FALSE(value.has_value()) << text;
    } else {
      ASSERT_TRUE(value.has_value()) << text;
      ASSERT_EQ(bits(*value), bits(expected)) << text;
    }
  }
}

// Far beyond the scale a text's length can give, the written exponent saturates instead of
// wrapping round; a value beyond the largest float has none.
TEST(Decimal, ExtremesHoldTheirSide) {
  EXPECT_FALSE(converted("3.4028236e38").has_value());
  EXPECT_EQ(converted("3.4028235e38"), 3.4028235e38f);
  EXPECT_FALSE(converted("1e18446744073709551616").has_value());
  EXPECT_EQ(bits(*converted("-1e-18446744073709551616")), bits(-0.0f));
  EXPECT_EQ(bits(*converted("-0")), bits(-0.0f));
  // Too small to be anything but zero, it keeps its sign: decided at once, or in the rounding.
  EXPECT_EQ(bits(*converted("-1e-48")), bits(-0.0f));
  EXPECT_EQ(bits(*converted("-1e-46")), bits(-0.0f));
  EXPECT_EQ(bits(*converted("1e-46")), bits(0.0f));
  EXPECT_EQ(bits(*converted("0.000")), bits(0.0f));
}

// Beyond the digits kept, those dropped count as zero or not: the difference decides a value
// right between two floats.
TEST(Decimal, DroppedDigitsDecideAHalfway) {
  const std::string halfway = "16777217." + std::string(Decimal::kept_digits, '0');
  EXPECT_EQ(converted(halfway), 16777216.0f);
  EXPECT_EQ(converted(halfway + "1"), 16777218.0f);
  EXPECT_EQ(converted(halfway + "01"), 16777218.0f);
  EXPECT_EQ(converted(halfway + "10"), 16777218.0f);
  EXPECT_EQ(converted("-" + halfway + "1"), -16777218.0f);
  // Dropped from the whole part, they count the same, beside the scale they add: 16777217,
  // then zeros up to the digits kept, then `after`, scaled back by the exponent.
  const auto in_whole = [](const std::string& after) {
    const std::string digits = "16777217" + std::string(Decimal::kept_digits - 8, '0') + after;
    return digits + "e-" + std::to_string(digits.size() - 8);
  };
  EXPECT_EQ(converted(in_whole("0")), 16777216.0f);
  EXPECT_EQ(converted(in_whole("01")), 16777218.0f);
  EXPECT_EQ(converted(in_whole("10")), 16777218.0f);
}

}  // namespace
