#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/input.hpp"

namespace console {

// UTF-16 text from a source, handed out as the same characters in UTF-8, as it arrives: what
// can be decoded of what was read is handed out before more is read. What cannot be decoded,
// a lone surrogate or an odd byte at the end, ends the text, and problem() says what it was.
class Utf16Source final : public Source {
 public:
  // `read` is what was read of `raw` past the byte-order mark already.
  Utf16Source(Source& raw, bool big_endian, std::string_view read);

  // With room for a character's UTF-8, four bytes, at least.
  Result read_some(char* data, std::size_t size) override;

  // What cannot be decoded, once all before it was handed out; empty while all could be.
  const std::string& problem() const { return problem_; }

  // How many bytes of the source gave `decoded`, bytes this decoder handed out, together with
  // those read and not yet decoded: two for a character of the basic plane, four for one
  // beyond, whose UTF-8 form starts with 0xf0 or more.
  std::size_t raw_size(std::string_view decoded) const;

 private:
  // The code unit at `at` of what is pending.
  unsigned unit(std::size_t at) const;
  // Decodes whole characters of what is pending into [out, limit); the end of what it wrote.
  char* decode(char* out, const char* limit);

  Source& raw_;
  bool big_endian_;
  std::vector<char> pending_;  // what was read but not yet decoded, from begin_ to end_
  std::size_t begin_ = 0;
  std::size_t end_;
  bool raw_done_ = false;
  std::string problem_;
};

}  // namespace console
