#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace console {

// Where output bytes go. A sink reports what went wrong and never throws: the writer turns
// an error into a Failure.
class Sink {
 public:
  // Writes all `size` bytes; returns 0, or when that fails an error number from <cerrno>.
  [[nodiscard]] virtual int write_all(const char* data, std::size_t size) = 0;

  // Ends the output once all is written, as closing a file does; returns 0, or the error
  // number of a write that failed only now (some file systems report one only then).
  [[nodiscard]] virtual int close() = 0;

 protected:
  ~Sink() = default;
};

// Buffered output in the programs' formats. The buffer is written out when it is full, on
// flush and on close; a write that fails throws Failure and drops what was pending.
class Output {
 public:
  // The most make_room may ask for: a whole line of input, with room to spare for writing
  // its answer in wide steps. Any buffer holds it once it is written out.
  static constexpr std::size_t max_reserve = 2048;
  static constexpr std::size_t min_buffer_size = max_reserve;

  Output(Sink& sink, std::span<char> buffer);

  void put(char c) {
    if (next_ == end_) flush();
    *next_++ = c;
  }
  void put(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(end_ - next_)) return put_across(text);
    std::memcpy(next_, text.data(), text.size());
    next_ += text.size();
  }

  // "%d"; with a width (less than 16), "%0<width>d": zero-padded after the sign.
  void whole(std::int32_t value, int width = 0);

  // "%.<decimals>f" of the value widened to double, rounded as the C library rounds.
  void fixed(float value, int decimals);

  // All the room left straight in the buffer, at least `size` bytes (at most max_reserve):
  // what is pending is written out first when less is left. `commit` then takes the bytes
  // written, up to `end`.
  [[nodiscard]] std::span<char> make_room(std::size_t size) {
    assert(size <= max_reserve);
    if (static_cast<std::size_t>(end_ - next_) < size) flush();
    return {next_, end_};
  }
  void commit(char* end) { next_ = end; }

  // Writes out what is pending.
  void flush();

  // Writes out what is pending and ends the output; a write that fails only now throws
  // Failure as any other. Once closed, it stays closed: a second call does nothing.
  void close();

 private:
  // Room for `size` bytes, as make_room() gives it.
  [[nodiscard]] char* reserve(std::size_t size) { return make_room(size).data(); }
  // Puts a text that does not fit what is left of the buffer, writing the buffer out between.
  void put_across(std::string_view text);

  Sink& sink_;
  char* begin_;
  char* next_;
  char* end_;
  bool closed_ = false;
};

}  // namespace console
