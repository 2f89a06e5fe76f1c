#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/input.hpp"
#include "console/output.hpp"

namespace console {

// What answering a batch of lines took and wrote.
struct Answered {
  std::size_t taken;   // bytes of input, whole lines
  std::int64_t lines;  // how many lines those are
  char* end;           // the end of what was written
};

// How a program answers each line of its input on its own.
struct LineAnswers {
  // The longest line, in characters: at most Input::max_line.
  std::size_t longest;
  // How far past its answers `batch` may write: at most Output::max_reserve less
  // Input::max_look_ahead.
  std::size_t overrun;
  // Answers the whole lines at the start of `lines`, which ends in a line feed: at most
  // `most` of them (at least 1), stopping before a line longer than `longest`. Writes at
  // `out`, which has room for lines.size() + overrun bytes; the answers are no longer than
  // the lines they answer.
  Answered (*batch)(std::string_view lines, std::int64_t most, char* out);
  // Answers one line, given without its line end, at `out`, which has room for
  // line.size() + 1 bytes; returns the end of what it wrote.
  char* (*one)(std::string_view line, char* out);
};

// Reads `count` lines (none when it is 0 or less) and answers each as soon as it is read:
// every whole line already read is answered at once, straight into the output, and the
// answers go out before the program waits for more input. A line longer than the longest
// is refused, and so is input that ends before the last line.
void answer_lines(Input& in, Output& out, std::int64_t count, const LineAnswers& answers);

}  // namespace console
