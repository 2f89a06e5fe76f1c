#pragma once

// What the console layer's tests read from and write to: texts in memory.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/failure.hpp"
#include "console/input.hpp"
#include "console/output.hpp"

namespace testing_support {

// Hands out its text `chunk` bytes at a time, as a pipe might.
class TextSource final : public console::Source {
 public:
  TextSource(std::string text, std::size_t chunk) : text_(std::move(text)), chunk_(chunk) {}
  Result read_some(char* data, std::size_t size) override {
    const std::size_t n = std::min({size, chunk_, text_.size() - at_});
    std::memcpy(data, text_.data() + at_, n);
    at_ += n;
    ++reads;
    return {n, 0};
  }
  int reads = 0;

 private:
  std::string text_;
  std::size_t chunk_;
  std::size_t at_ = 0;
};

class TextSink final : public console::Sink {
 public:
  int write_all(const char* data, std::size_t size) override {
    if (error != 0) return error;
    text.append(data, size);
    ++writes;
    return 0;
  }
  int close() override {
    ++closes;
    return close_error;
  }
  std::string text;
  int writes = 0;
  int error = 0;
  int closes = 0;
  int close_error = 0;  // a failure only closing shows
};

// The longest line the tests read, as the strand programs do.
inline constexpr std::size_t longest = 254;

// Input over a text, read one byte at a time or in one go, with the smallest buffer so that
// every read crosses refills.
struct Reader {
  explicit Reader(std::string text, std::size_t chunk = 1)
      : source(std::move(text), chunk),
        buffer(console::Input::min_buffer_size),
        in(source, buffer) {}
  TextSource source;
  std::vector<char> buffer;
  console::Input in;
};

// The refusal a read throws, as "line N: message".
template <typename Read>
std::string refusal(Read read) {
  try {
    read();
  } catch (const console::Failure& failure) {
    return "line " + std::to_string(failure.line()) + ": " + failure.message();
  }
  return "no refusal";
}

}  // namespace testing_support
