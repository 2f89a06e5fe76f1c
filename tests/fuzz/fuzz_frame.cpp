// libFuzzer drives one program's job over generated inputs. The fuzz build renames the
// program's main to program_main; its call to console::run, defined here, hands over the
// job instead of running it on the standard streams. Each input is then checked against
// the rule for every run: a result, or one refusal line and, for a program that writes at
// the end, no output at all.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/frame.hpp"

int program_main(int argc, char** argv);

namespace {

console::Job job = nullptr;

// Hands out the input in pieces whose sizes vary along it, so that reads end anywhere.
class PiecewiseSource final : public console::Source {
 public:
  PiecewiseSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  Result read_some(char* out, std::size_t room) override {
    const std::size_t piece = 1 + (at_ * 7 + size_) % 97;
    const std::size_t n = std::min({room, piece, size_ - at_});
    std::memcpy(out, data_ + at_, n);
    at_ += n;
    return {n, 0};
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

class StringSink final : public console::Sink {
 public:
  int write_all(const char* data, std::size_t size) override {
    text.append(data, size);
    return 0;
  }
  int close() override { return 0; }
  std::string text;
};

// Whether the text is valid UTF-8 with no control character (C0, DEL, C1) and no line or
// paragraph separator: a line a terminal shows as one.
bool one_printable_line(const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t size = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
    if (lead >= 0x80 && (lead < 0xc2 || lead > 0xf4)) return false;
    if (at + size > text.size()) return false;
    char32_t point = size == 1 ? lead : lead & (0x7f >> size);
    for (std::size_t i = 1; i < size; ++i) {
      const auto next = static_cast<unsigned char>(text[at + i]);
      if ((next & 0xc0) != 0x80) return false;
      point = point << 6 | (next & 0x3f);
    }
    const char32_t least = size == 1 ? 0 : size == 2 ? 0x80 : size == 3 ? 0x800 : 0x10000;
    if (point < least || point > 0x10ffff || (point >= 0xd800 && point < 0xe000)) return false;
    if (point < 0x20 || (point >= 0x7f && point < 0xa0) || point == 0x2028 || point == 0x2029)
      return false;
    at += size;
  }
  return true;
}

[[noreturn]] void broken(const char* rule, const std::string& detail) {
  std::fprintf(stderr, "rule broken: %s: %s\n", rule, detail.c_str());
  std::abort();
}

}  // namespace

int console::run(const console::Program& program, int, const char* const*) {
  job = program.job;
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  const int status = program_main(*argc, *argv);
  if (job == nullptr) {
    std::fprintf(stderr,
                 "the program's main handed over no job: it must do nothing but "
                 "`return console::run({name, help, job}, argc, argv);`\n");
    std::abort();
  }
  return status;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PiecewiseSource source(data, size);
  StringSink sink;
  std::array<char, console::Input::min_buffer_size> in_buffer;
  std::array<char, console::Output::min_buffer_size> out_buffer;
  console::Output out(sink, out_buffer);
  console::Input in(source, in_buffer, &out);
  try {
    job(in, out);
    out.flush();
  } catch (const console::Failure& failure) {
    out.flush();
    const std::string& message = failure.message();
    if (failure.line() < 1) broken("a refusal names its line", message);
    if (message.empty()) broken("a refusal says why", message);
    if (!one_printable_line(message)) broken("a refusal is one printable line", message);
    if (CONSOLE_WRITES_AT_END && !sink.text.empty())
      broken("nothing is written before a refusal", message);
  }
  return 0;
}
