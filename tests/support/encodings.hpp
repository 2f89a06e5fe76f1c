#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace testing_support {

// The characters of UTF-8 text, or nothing where it is not UTF-8.
inline std::optional<std::u32string> code_points(std::string_view text) {
  std::u32string points;
  points.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t size = lead < 0x80    ? 1
                             : lead >= 0xf0 ? 4
                             : lead >= 0xe0 ? 3
                             : lead >= 0xc0 ? 2
                                            : 0;
    if (size == 0 || at + size > text.size()) return std::nullopt;
    char32_t point = size == 1 ? lead : lead & (0xff >> (size + 1));
    for (std::size_t i = 1; i < size; ++i) {
      const auto next = static_cast<unsigned char>(text[at + i]);
      if ((next & 0xc0) != 0x80) return std::nullopt;
      point = point << 6 | (next & 0x3f);
    }
    points += point;
    at += size;
  }
  return points;
}

// Characters in UTF-16, as PowerShell 5.1 and Notepad's "Unicode" write them: a byte-order
// mark, which takes the place of one at their start, then each character in one code unit or
// two; little-endian or big-endian.
inline std::string utf16(std::u32string_view points, bool big_endian) {
  if (!points.empty() && points.front() == 0xfeff) points.remove_prefix(1);
  std::string bytes;
  bytes.reserve(4 * points.size() + 2);
  const auto unit = [&](char32_t value) {
    const auto high = static_cast<char>(value >> 8);
    const auto low = static_cast<char>(value & 0xff);
    bytes += big_endian ? high : low;
    bytes += big_endian ? low : high;
  };
  unit(0xfeff);
  for (const char32_t point : points) {
    if (point < 0x10000) {
      unit(point);
    } else {
      unit(0xd800 + ((point - 0x10000) >> 10));
      unit(0xdc00 + ((point - 0x10000) & 0x3ff));
    }
  }
  return bytes;
}

}  // namespace testing_support
