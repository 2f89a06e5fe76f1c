#include "console/input.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <optional>
#include <string>

#include "console/failure.hpp"
#include "console/output.hpp"
#include "decimal.hpp"
#include "quoting.hpp"
#include "utf16.hpp"

namespace console {
namespace {

// White space as C's isspace takes it in the C locale.
constexpr bool is_space(int c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr bool is_digit(int c) {
  return c >= '0' && c <= '9';
}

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

bool Input::refill() {
  if (!read_source()) return false;
  if (!started_) start_text();
  return true;
}

bool Input::read_source() {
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
        if (!read_source()) return false;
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
    utf16_ = std::make_unique<Utf16Source>(
        source_, big_endian, std::string_view(next_, static_cast<std::size_t>(end_ - next_)));
    reading_ = utf16_.get();
    end_ = next_;
  }
}

int Input::peek_refill(std::size_t ahead) {
  assert(ahead < max_look_ahead);
  while (static_cast<std::size_t>(end_ - next_) <= ahead) {
    if (!refill()) return -1;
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
  } while (next_ == end_ && refill());
}

std::int64_t Input::take_zeros(Word& word) {
  // Straight over the buffer, refilled when the zeros reach its end.
  std::int64_t zeros = 0;
  do {
    char* const at = zeros_end(next_, end_);
    word.add_run('0', static_cast<std::size_t>(at - next_));
    zeros += at - next_;
    next_ = at;
  } while (next_ == end_ && refill());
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
  // The word so far fits what is shown, and the rest of it is read until it fills it.
  const bool more = cut || (c != -1 && !is_space(c));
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
  } while (next_ == end_ && refill());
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
  Decimal decimal;
  bool any_digit = false;
  Word word;
  int c = peek();
  const bool negative = take_sign(c, word);
  for (; is_digit(c); c = peek()) {
    decimal.integer_digit(word.add(take()));
    any_digit = true;
  }
  if (c == '.') {
    word.add(take());
    for (c = peek(); is_digit(c); c = peek()) {
      any_digit = true;
      if (!decimal.significant() && c == '0') {
        decimal.fraction_zeros(take_zeros(word));  // right after the point: a run at once
      } else {
        decimal.fraction_digit(word.add(take()));
      }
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
      if (after == '-') decimal.negative_exponent();
      for (c = peek(); is_digit(c); c = peek())
        decimal.exponent_digit(word.add(take()));
    }
  }
  if (c != -1 && !is_space(c)) refuse_word("a real number", word.text(), word.cut());

  const std::optional<float> value = decimal.to_float(negative);
  if (!value) refuse_word("a real number within single precision", word.text(), word.cut());
  return *value;
}

std::string_view Input::buffered_lines() {
  for (;;) {
    const std::string_view held(next_, static_cast<std::size_t>(end_ - next_));
    const std::size_t last_feed = held.rfind('\n');
    if (last_feed != std::string_view::npos) return held.substr(0, last_feed + 1);
    if (held.size() >= max_look_ahead || !refill()) return {};
  }
}

void Input::skip_lines(std::size_t size, std::int64_t lines) {
  assert(lines > 0 && size <= static_cast<std::size_t>(end_ - next_) && next_[size - 1] == '\n');
  assert(std::count(next_, next_ + size, '\n') == lines);
  next_ += size;
  line_ += lines;
  line_started_ = false;
}

std::string_view Input::line(std::size_t longest) {
  assert(longest <= max_line);
  const std::size_t whole_line = longest + 2;  // the characters, then CR LF
  for (;;) {
    const auto available = static_cast<std::size_t>(end_ - next_);
    char* const feed =
        static_cast<char*>(std::memchr(next_, '\n', std::min(available, whole_line)));
    if (feed != nullptr || available >= whole_line || !refill()) {
      const char* stop = feed != nullptr ? feed : end_;
      auto length = static_cast<std::size_t>(stop - next_);
      if (feed != nullptr && length > 0 && feed[-1] == '\r') --length;
      if (length > longest) {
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
