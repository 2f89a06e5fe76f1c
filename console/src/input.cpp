#include "console/input.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cfloat>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "console/failure.hpp"
#include "console/output.hpp"
#include "quoting.hpp"

namespace console {
namespace {

// White space as C's isspace takes it in the C locale.
constexpr bool is_space(int c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr bool is_digit(int c) {
  return c >= '0' && c <= '9';
}

constexpr std::array<float, 11> powers_of_ten = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                                 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// Significant digits kept of a real: more than any value halfway between two floats needs,
// so that keeping them and marking the rest as non-zero rounds as the whole would.
constexpr std::size_t kept_digits = 200;

// A written exponent saturates here: far beyond the scale any input's length can give (one
// step per digit read), and far enough from the 64-bit limit that the two add safely.
constexpr std::int64_t exponent_cap = std::int64_t{1} << 60;

// Decimal magnitudes (the power of ten just above the value) beyond which a float is out of
// reach: above 10^39 nothing is finite, below 10^-46 everything rounds to zero.
constexpr std::int64_t largest_magnitude = 39;
constexpr std::int64_t smallest_magnitude = -46;

// The end of the run of '0' bytes from `at`: eight at a time while they last.
char* zeros_end(char* at, char* end) {
  constexpr std::uint64_t eight_zeros = 0x3030303030303030;
  for (std::uint64_t eight = 0; end - at >= 8; at += 8) {
    std::memcpy(&eight, at, sizeof eight);
    if (eight != eight_zeros) break;
  }
  return std::find_if(at, end, [](char c) { return c != '0'; });
}

// Out of the readers' way: failures are rare, and their messages long to build.
[[noreturn, gnu::cold]] void read_failed(const Source& source, int error) {
  throw Failure(0, source.read_failure(error));
}

[[noreturn, gnu::cold]] void refuse_long_line(std::int64_t line, std::size_t longest) {
  refuse(line, "a line of at most " + std::to_string(longest) + " characters", "a longer one");
}

}  // namespace

// The first characters of the word being read, for a refusal to show.
class Input::Word {
 public:
  static constexpr std::size_t shown = 24;

  char add(char c) {
    if (size_ < text_.size()) {
      text_[size_++] = c;
    } else {
      cut_ = true;
    }
    return c;
  }

  // `count` times the character `c`.
  void add_run(char c, std::size_t count) {
    const std::size_t shown_now = std::min(count, text_.size() - size_);
    std::fill_n(text_.data() + size_, shown_now, c);
    size_ += shown_now;
    cut_ = cut_ || shown_now < count;
  }

  bool full() const { return size_ == text_.size(); }
  bool empty() const { return size_ == 0; }
  std::string_view text() const { return {text_.data(), size_}; }
  bool cut() const { return cut_; }

 private:
  std::array<char, shown> text_;
  std::size_t size_ = 0;
  bool cut_ = false;
};

// UTF-16 text from the source, handed out as the same characters in UTF-8, as it arrives:
// what can be decoded of what was read is handed out before more is read.
class Input::Utf16 final : public Source {
 public:
  // `read` is what was read past the byte-order mark already.
  Utf16(Source& raw, bool big_endian, std::string_view read)
      : raw_(raw),
        big_endian_(big_endian),
        pending_(std::max(read.size(), std::size_t{4096})),
        end_(read.size()) {
    std::memcpy(pending_.data(), read.data(), read.size());
  }

  Result read_some(char* data, std::size_t size) override {
    for (;;) {
      char* const end = decode(data, data + size);
      if (end != data || !problem_.empty()) return {static_cast<std::size_t>(end - data), 0};
      if (raw_done_) {
        if (begin_ == end_) return {0, 0};
        // A code unit cut short, or a high surrogate with nothing after it.
        problem_ = end_ - begin_ == 1 ? std::string("an odd byte at its end")
                                      : lone_surrogate(unit(begin_));
        return {0, 0};
      }
      std::memmove(pending_.data(), pending_.data() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
      const Result got = raw_.read_some(pending_.data() + end_, pending_.size() - end_);
      if (got.error != 0) return got;
      raw_done_ = got.size == 0;
      end_ += got.size;
    }
  }

  // What cannot be decoded, once all before it was handed out; empty while all could be.
  const std::string& problem() const { return problem_; }

  // How many bytes of the source gave `decoded`, bytes this decoder handed out, together with
  // those read and not yet decoded: two for a character of the basic plane, four for one
  // beyond, whose UTF-8 form starts with 0xf0 or more.
  std::size_t raw_size(std::string_view decoded) const {
    std::size_t size = end_ - begin_;
    for (const char c : decoded) {
      const auto byte = static_cast<unsigned char>(c);
      if ((byte & 0xc0) != 0x80) size += byte >= 0xf0 ? 4 : 2;
    }
    return size;
  }

 private:
  static std::string lone_surrogate(unsigned unit) {
    constexpr std::string_view hex = "0123456789ABCDEF";
    std::string text = "a lone surrogate (0x";
    for (int shift = 12; shift >= 0; shift -= 4)
      text += hex[(unit >> shift) & 0xf];
    return text + ")";
  }

  unsigned unit(std::size_t at) const {
    const unsigned first = static_cast<unsigned char>(pending_[at]);
    const unsigned second = static_cast<unsigned char>(pending_[at + 1]);
    return big_endian_ ? first << 8 | second : second << 8 | first;
  }

  // Decodes whole characters of what is pending into [out, limit); the end of what it wrote.
  char* decode(char* out, char* limit) {
    while (limit - out >= 4 && end_ - begin_ >= 2 && problem_.empty()) {
      unsigned point = unit(begin_);
      std::size_t size = 2;
      if (point >= 0xdc00 && point < 0xe000) {
        problem_ = lone_surrogate(point);
        break;
      }
      if (point >= 0xd800 && point < 0xdc00) {
        if (end_ - begin_ < 4) break;  // its other half is still to come
        const unsigned low = unit(begin_ + 2);
        if (low < 0xdc00 || low >= 0xe000) {
          problem_ = lone_surrogate(point);
          break;
        }
        point = 0x10000 + ((point - 0xd800) << 10) + (low - 0xdc00);
        size = 4;
      }
      begin_ += size;
      out = put_utf8(point, out);
    }
    return out;
  }

  static char* put_utf8(unsigned point, char* out) {
    const auto byte = [](unsigned value) { return static_cast<char>(value); };
    if (point < 0x80) {
      *out++ = byte(point);
    } else if (point < 0x800) {
      *out++ = byte(0xc0 | point >> 6);
      *out++ = byte(0x80 | (point & 0x3f));
    } else if (point < 0x10000) {
      *out++ = byte(0xe0 | point >> 12);
      *out++ = byte(0x80 | ((point >> 6) & 0x3f));
      *out++ = byte(0x80 | (point & 0x3f));
    } else {
      *out++ = byte(0xf0 | point >> 18);
      *out++ = byte(0x80 | ((point >> 12) & 0x3f));
      *out++ = byte(0x80 | ((point >> 6) & 0x3f));
      *out++ = byte(0x80 | (point & 0x3f));
    }
    return out;
  }

  Source& raw_;
  bool big_endian_;
  std::vector<char> pending_;  // what was read but not yet decoded, from begin_ to end_
  std::size_t begin_ = 0;
  std::size_t end_;
  bool raw_done_ = false;
  std::string problem_;
};

std::string Source::read_failure(int error) const {
  return std::string("read error: ") + std::strerror(error);
}

Input::Input(Source& source, std::span<char> buffer, Output* tied, std::int64_t first_line)
    : source_(source),
      reading_(&source),
      tied_(tied),
      begin_(buffer.data()),
      next_(buffer.data()),
      end_(buffer.data()),
      limit_(buffer.data() + buffer.size()),
      line_(first_line) {
  static_assert(min_buffer_size > max_look_ahead);
  assert(buffer.size() >= min_buffer_size);
}

Input::~Input() = default;

std::size_t Input::unread() const {
  const std::string_view held(next_, static_cast<std::size_t>(end_ - next_));
  return utf16_ ? utf16_->raw_size(held) : held.size();
}

bool Input::fill() {
  if (!read_more()) return false;
  if (!started_) start_text();
  return true;
}

bool Input::read_more() {
  if (source_done_) return false;
  if (tied_ != nullptr) tied_->flush();
  if (next_ != begin_) {
    const auto kept = end_ - next_;
    std::memmove(begin_, next_, static_cast<std::size_t>(kept));
    next_ = begin_;
    end_ = begin_ + kept;
  }
  // A read of no bytes would look like the end of the input. There is always room: no read
  // looks max_look_ahead bytes past what it consumed, and the buffer holds more than that.
  assert(end_ - begin_ < static_cast<std::ptrdiff_t>(max_look_ahead));
  const Source::Result got = reading_->read_some(end_, static_cast<std::size_t>(limit_ - end_));
  if (got.error != 0) read_failed(source_, got.error);
  if (got.size == 0) {
    if (utf16_ && !utf16_->problem().empty()) {
      // On the line where the decoded text stops: after every line feed still unread.
      refuse(line_ + std::count(next_, end_, '\n'), "text in UTF-16", utf16_->problem());
    }
    source_done_ = true;
    return false;
  }
  end_ += got.size;
  return true;
}

void Input::start_text() {
  started_ = true;
  // Whether the input starts with `mark`. More is read only while the bytes so far may begin
  // it, so that typed input is never waited for beyond its first byte.
  const auto starts_with = [this](std::string_view mark) {
    for (std::size_t i = 0; i < mark.size(); ++i) {
      while (static_cast<std::size_t>(end_ - next_) <= i) {
        if (!read_more()) return false;
      }
      if (next_[i] != mark[i]) return false;
    }
    return true;
  };
  using namespace std::string_view_literals;
  if (starts_with("\xef\xbb\xbf")) {
    next_ += 3;
  } else if (starts_with("\xff\xfe\0\0"sv) || starts_with("\0\0\xfe\xff"sv)) {
    refuse(1, "text in ASCII, UTF-8 or UTF-16",
           "a UTF-32 byte-order mark (save the file as UTF-8)");
  } else if (starts_with("\xff\xfe") || starts_with("\xfe\xff")) {
    // What was read past the mark is read again, decoded.
    const bool big_endian = *next_ == '\xfe';
    next_ += 2;
    utf16_ = std::make_unique<Utf16>(
        source_, big_endian, std::string_view(next_, static_cast<std::size_t>(end_ - next_)));
    reading_ = utf16_.get();
    end_ = next_;
  }
}

int Input::peek_refill(std::size_t ahead) {
  assert(ahead < max_look_ahead);
  while (static_cast<std::size_t>(end_ - next_) <= ahead) {
    if (!fill()) return -1;
  }
  return static_cast<unsigned char>(next_[ahead]);
}

char Input::take() {
  line_started_ = true;
  return *next_++;
}

bool Input::take_sign(int& c, Word& word) {
  if (c != '+' && c != '-') return false;
  const bool negative = c == '-';
  word.add(take());
  c = peek();
  return negative;
}

void Input::skip_space() {
  // Straight over the buffer, refilled when the blanks reach its end.
  do {
    char* const start = next_;
    char* const end = end_;
    char* at = start;
    for (; at != end && is_space(*at); ++at)
      line_ += *at == '\n';
    if (at != start) line_started_ = at[-1] != '\n';
    next_ = at;
  } while (next_ == end_ && fill());
}

std::int64_t Input::take_zeros(Word& word) {
  // Straight over the buffer, refilled when the zeros reach its end.
  std::int64_t zeros = 0;
  do {
    char* const at = zeros_end(next_, end_);
    word.add_run('0', static_cast<std::size_t>(at - next_));
    zeros += at - next_;
    next_ = at;
  } while (next_ == end_ && fill());
  line_started_ = true;
  return zeros;
}

std::int64_t Input::line_number() const {
  const bool past_last_line = !line_started_ && source_done_ && next_ == end_;
  return past_last_line && line_ > 1 ? line_ - 1 : line_;
}

void Input::refuse_word(std::string_view expected, std::string_view word_start, bool cut) {
  Word word;
  for (const char c : word_start)
    word.add(c);
  int c = peek();
  while (c != -1 && !is_space(c) && !word.full()) {
    word.add(take());
    c = peek();
  }
  const bool more = cut || word.cut() || (c != -1 && !is_space(c));
  refuse(line_number(), expected, word.empty() ? "end of input" : quoted_word(word.text(), more));
}

std::int32_t Input::whole_number(bool whole_word) {
  skip_space();
  Word word;
  int c = peek();
  const bool negative = take_sign(c, word);
  if (!is_digit(c)) refuse_word("a whole number", word.text());

  const std::uint64_t largest = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
  std::uint64_t magnitude = 0;
  bool too_large = false;
  // Straight over the buffer, refilled when the digits reach its end.
  line_started_ = true;
  do {
    char* const end = end_;
    char* at = next_;
    for (; at != end && is_digit(*at); ++at) {
      magnitude = magnitude * 10 + static_cast<std::uint64_t>(word.add(*at) - '0');
      if (magnitude > largest) {
        too_large = true;
        magnitude = largest;
      }
    }
    next_ = at;
  } while (next_ == end_ && fill());
  // Glued to more, it is no number at all: "75.9" is not 75.
  if (whole_word && next_ != end_ && !is_space(*next_)) {
    refuse_word("a whole number", word.text(), word.cut());
  }
  if (too_large) {
    refuse_word("a whole number from -2147483648 to 2147483647", word.text(), word.cut());
  }
  const auto value = static_cast<std::int64_t>(magnitude);
  return static_cast<std::int32_t>(negative ? -value : value);
}

std::int32_t Input::whole() {
  return whole_number(true);
}

std::int32_t Input::leading_whole() {
  return whole_number(false);
}

float Input::real() {
  skip_space();
  // The value is sign * digits * 10^scale, with leading zeros dropped from digits.
  std::array<char, kept_digits + 1> digits;
  std::size_t count = 0;
  std::uint64_t mantissa = 0;  // the digits as a number, while they are few
  std::int64_t scale = 0;
  bool dropped_nonzero = false;
  bool any_digit = false;
  Word word;
  auto add_digit = [&](char digit, bool in_fraction) {
    any_digit = true;
    if (count == 0 && digit == '0') {
      if (in_fraction) --scale;
    } else if (count < kept_digits) {
      digits[count++] = digit;
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(digit - '0');
      if (in_fraction) --scale;
    } else {
      dropped_nonzero = dropped_nonzero || digit != '0';
      if (!in_fraction) ++scale;
    }
  };

  int c = peek();
  const bool negative = take_sign(c, word);
  while (is_digit(c)) {
    add_digit(word.add(take()), false);
    c = peek();
  }
  if (c == '.') {
    word.add(take());
    c = peek();
    while (is_digit(c)) {
      if (count == 0 && c == '0') {
        any_digit = true;
        scale -= take_zeros(word);  // right after the point, each a tenth: a run at once
      } else {
        add_digit(word.add(take()), true);
      }
      c = peek();
    }
  }
  if (!any_digit) refuse_word("a real number", word.text());

  // An exponent counts only when digits follow its letter and sign.
  if (c == 'e' || c == 'E') {
    const int after = peek_refill(1);
    const bool signed_exponent = after == '+' || after == '-';
    if (is_digit(signed_exponent ? peek_refill(2) : after)) {
      word.add(take());
      if (signed_exponent) word.add(take());
      std::int64_t exponent = 0;
      c = peek();
      while (is_digit(c)) {
        const char digit = word.add(take());
        exponent = exponent < exponent_cap / 10 ? exponent * 10 + (digit - '0') : exponent_cap;
        c = peek();
      }
      scale += after == '-' ? -exponent : exponent;
    }
  }

  if (c != -1 && !is_space(c)) refuse_word("a real number", word.text(), word.cut());

  if (count == 0) return negative ? -0.0f : 0.0f;
#if FLT_EVAL_METHOD == 0
  // Few digits and a small scale: one exact operand, one exactly rounded operation.
  if (count <= 8 && mantissa <= (1u << 24) && scale >= -10 && scale <= 10) {
    const auto whole_digits = static_cast<float>(mantissa);
    const float power = powers_of_ten[static_cast<std::size_t>(scale < 0 ? -scale : scale)];
    const float value = scale < 0 ? whole_digits / power : whole_digits * power;
    return negative ? -value : value;
  }
#endif
  // The value lies in [10^(magnitude-1), 10^magnitude): decide the far cases here, so that
  // the conversion below only ever sees a small exponent.
  const std::int64_t magnitude = static_cast<std::int64_t>(count) + scale;
  if (magnitude > largest_magnitude) {
    refuse_word("a real number within single precision", word.text(), word.cut());
  }
  if (magnitude < smallest_magnitude) return negative ? -0.0f : 0.0f;
  if (dropped_nonzero) {
    digits[count++] = '1';
    --scale;
  }
  // Digits, then the exponent, as one decimal that from_chars rounds once to float.
  std::array<char, kept_digits + 32> text;
  std::size_t length = 0;
  if (negative) text[length++] = '-';
  std::memcpy(text.data() + length, digits.data(), count);
  length += count;
  text[length++] = 'e';
  const auto exponent_end = std::to_chars(text.data() + length, text.data() + text.size(), scale);
  float value = 0;
  const auto [end, error] = std::from_chars(text.data(), exponent_end.ptr, value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    // Too small rounds to zero; too large has no single-precision value.
    if (magnitude <= 0) return negative ? -0.0f : 0.0f;
    refuse_word("a real number within single precision", word.text(), word.cut());
  }
  return value;
}

std::string_view Input::buffered_lines() {
  for (;;) {
    const std::string_view held(next_, static_cast<std::size_t>(end_ - next_));
    const std::size_t last_feed = held.rfind('\n');
    if (last_feed != std::string_view::npos) return held.substr(0, last_feed + 1);
    if (held.size() >= max_look_ahead || !fill()) return {};
  }
}

void Input::skip_lines(std::size_t size, std::int64_t lines) {
  assert(size <= static_cast<std::size_t>(end_ - next_) && (size == 0 || next_[size - 1] == '\n'));
  assert(std::count(next_, next_ + size, '\n') == lines);
  next_ += size;
  line_ += lines;
  if (lines > 0) line_started_ = false;
}

std::string_view Input::line(std::size_t longest) {
  assert(longest <= max_line);
  const std::size_t whole_line = longest + 2;  // the characters, then CR LF
  for (;;) {
    const auto available = static_cast<std::size_t>(end_ - next_);
    char* const feed =
        static_cast<char*>(std::memchr(next_, '\n', std::min(available, whole_line)));
    if (feed != nullptr || available >= whole_line || !fill()) {
      const char* stop = feed != nullptr ? feed : end_;
      auto length = static_cast<std::size_t>(stop - next_);
      if (feed != nullptr && length > 0 && feed[-1] == '\r') --length;
      if (length > longest || (feed == nullptr && available >= whole_line)) {
        refuse_long_line(line_, longest);
      }
      if (feed == nullptr && available == 0 && !line_started_) {
        refuse(line_number(), "a line", "end of input");
      }
      const std::string_view text(next_, length);
      next_ = feed != nullptr ? feed + 1 : end_;
      ++line_;
      line_started_ = false;
      return text;
    }
  }
}

}  // namespace console
