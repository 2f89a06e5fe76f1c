#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace console {

class Output;
class Utf16Source;

// Where input bytes come from. A source reports what went wrong and never throws: the
// reader turns an error into a Failure.
class Source {
 public:
  // What one read gave: `size` bytes, 0 only at the end of the input; or, when it failed,
  // an error number from <cerrno>.
  struct Result {
    std::size_t size = 0;
    int error = 0;
  };

  // Stores up to `size` bytes at `data`, returning what is available rather than waiting for
  // `size` bytes.
  [[nodiscard]] virtual Result read_some(char* data, std::size_t size) = 0;

  // What a read that failed with `error` is reported as: "read error: <reason>", or for a
  // source that has a name, "<name>: <reason>".
  [[nodiscard]] virtual std::string read_failure(int error) const;

 protected:
  ~Source() = default;
};

// Reads whole numbers, reals and lines in the programs' layouts. Whatever breaks a layout
// throws Failure naming the input line, and so does a source that cannot be read. Nothing
// beyond what is asked for is judged. A UTF-8 byte-order mark at the very start, as editors
// on Windows write one, is skipped. Text that starts with a UTF-16 byte-order mark, as
// PowerShell and Notepad write it, is read as the same characters in UTF-8, as it arrives;
// UTF-32 is refused.
class Input {
 public:
  // The longest line line() reads. A line is judged whole, so it is held in the buffer with
  // its CR LF: this bounds what any read looks at beyond what it consumes, and 1 KiB of
  // look-ahead is ample for lines typed or written in a fixed layout.
  static constexpr std::size_t max_line = 1022;
  static constexpr std::size_t max_look_ahead = max_line + 2;
  // A buffer must hold more than the look-ahead, so that a refill always has room.
  static constexpr std::size_t min_buffer_size = 2 * max_look_ahead;

  // `tied`, when given, is flushed before every wait for more input, so that whoever feeds
  // the program sees the answers to what it has sent so far. `first_line` is the number the
  // count of lines starts at: 1 for a whole input.
  Input(Source& source, std::span<char> buffer, Output* tied = nullptr,
        std::int64_t first_line = 1);
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // Skips white space, then reads an optionally signed decimal number of 32 bits: a whole
  // word, followed by white space or the end of the input.
  [[nodiscard]] std::int32_t whole();

  // As whole(), but the number may have more glued to it, which is left unread: for a count
  // whose line is read on as a line.
  [[nodiscard]] std::int32_t leading_whole();

  // Skips white space, then reads an optionally signed decimal real with optional fraction and
  // exponent, rounded once to single precision: a whole word, as whole() reads one. It must be
  // finite in single precision.
  [[nodiscard]] float real();

  // Reads the rest of the current line, which must be at most `longest` characters (at most
  // max_line), and consumes its line feed; a carriage return right
  // before the line feed is not part of it. The view is valid until the next read.
  [[nodiscard]] std::string_view line(std::size_t longest);

  // For a program that takes many lines at once: the whole lines already read from the
  // current position on, each with its line feed, all that the buffer holds. When it holds
  // none, reads until it does, the input ends, or max_look_ahead bytes hold no line feed;
  // the view is empty then, and line() reads or refuses what is left. It is valid until the
  // next read.
  [[nodiscard]] std::string_view buffered_lines();

  // Consumes the first `size` bytes of what buffered_lines() gave: `lines` whole lines.
  void skip_lines(std::size_t size, std::int64_t lines);

  // The line the last read ended on, counted from 1. At the end of the input it is the last
  // line there is.
  std::int64_t line_number() const;

  // How many bytes have been read from the source but not consumed: the look-ahead that a
  // reader sharing the source would miss. Of UTF-16 text, the bytes as the source holds them.
  std::size_t unread() const;

 private:
  class Word;

  // whole(), or with `whole_word` false leading_whole().
  [[gnu::always_inline]] inline std::int32_t whole_number(bool whole_word);
  // The next byte, or -1 at the end of the input.
  int peek() { return next_ != end_ ? static_cast<unsigned char>(*next_) : peek_refill(0); }
  // The byte `ahead` places on (less than max_look_ahead), reading more as needed.
  int peek_refill(std::size_t ahead);
  // Consumes the next byte, which is no line feed.
  char take();
  // Consumes the sign `c` into `word`, if it is one, and peeks at the byte after it; true for
  // a minus.
  bool take_sign(int& c, Word& word);
  // Consumes a run of zeros, at least one, into `word`; how many there were.
  std::int64_t take_zeros(Word& word);
  // Reads more for the readers of numbers and lines, after the first read judging how the
  // text starts; false at the end of the input.
  bool refill();
  // Reads more of the source into the buffer, as it is; false at the end of the input.
  bool read_source();
  // At the first read: a byte-order mark, if the input starts with one.
  [[gnu::cold]] void start_text();
  // Inlined into each reader: a call per number would cost more than the blanks it skips.
  [[gnu::always_inline]] inline void skip_space();
  // Refuses the word that starts with `word_start`, showing its first characters; `cut` says
  // that `word_start` itself was cut short.
  [[noreturn]] void refuse_word(std::string_view expected, std::string_view word_start,
                                bool cut = false);

  Source& source_;
  std::unique_ptr<Utf16Source> utf16_;  // decoding the source, once it is known to be UTF-16
  Source* reading_;                     // the source, or the decoder
  Output* tied_;
  char* begin_;
  char* next_;
  char* end_;
  char* limit_;
  bool source_done_ = false;
  bool started_ = false;
  bool line_started_ = false;  // something of the current line has been consumed
  std::int64_t line_;
};

}  // namespace console
