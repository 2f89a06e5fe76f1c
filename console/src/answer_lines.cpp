#include "console/answer_lines.hpp"

#include <cassert>
#include <span>

namespace console {
namespace {

// The whole lines at the start of `lines` whose answers fit `room`, `overrun` included: all
// of them unless the output buffer is small, and always the first unless it is too long,
// since the room holds the longest line there may be.
std::string_view fitting(std::string_view lines, std::span<char> room, std::size_t overrun) {
  const std::size_t most = room.size() - overrun;
  if (lines.size() <= most) return lines;
  return lines.substr(0, lines.rfind('\n', most - 1) + 1);
}

}  // namespace

void answer_lines(Input& in, Output& out, std::int64_t count, const LineAnswers& answers) {
  assert(answers.longest <= Input::max_line);
  const std::size_t line_bytes = answers.longest + 2;  // a line and its CR LF
  assert(line_bytes + answers.overrun <= Output::max_reserve);
  for (std::int64_t left = count; left > 0;) {
    // The lines first: reading more writes out what is pending, and frees the room.
    const std::string_view lines = in.buffered_lines();
    const std::span<char> room = out.make_room(line_bytes + answers.overrun);
    const Answered answered =
        lines.empty() ? Answered{0, 0, room.data()}
                      : answers.batch(fitting(lines, room, answers.overrun), left, room.data());
    if (answered.lines == 0) {
      // No whole line to take: the last line has no line feed, the next is too long, or
      // the input has ended. line() reads it or refuses it.
      const std::string_view line = in.line(answers.longest);
      out.commit(answers.one(line, out.make_room(line.size() + 1).data()));
      --left;
      continue;
    }
    out.commit(answered.end);
    in.skip_lines(answered.taken, answered.lines);
    left -= answered.lines;
  }
}

}  // namespace console
