// helixmate-stream: prints the complementary strand of each line as soon as it is read.
//
// Input: the count N, then N lines of base letters; the rest of the count's line is read as
// a line too. Output: per line of at least one character, its base letters with A and T
// exchanged and C and G exchanged, other characters dropped, then a line feed. Each line's
// answer is written out before the program waits for more input.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "bases.hpp"
#include "console/frame.hpp"
#include "strand_lines.hpp"

namespace {

// A line and its CR LF, the most the output must hold for one line beyond the kernel's slack.
constexpr std::size_t line_bytes = helixmate::max_strand_length + 2;
static_assert(line_bytes + helixmate::mate_slack <= console::Output::max_reserve);

// The kernel's path, as the environment may name it for tests and benchmarks: one this
// processor takes, or the run is refused before it reads anything.
void check_path() {
  if (helixmate::chosen_path() != nullptr) return;
  std::string taken;
  for (const helixmate::MatePath& path : helixmate::mate_paths())
    taken.append(taken.empty() ? "" : ", ").append(path.name);
  console::refuse_usage("HELIXMATE_PATH names a path this processor does not take (it takes " +
                        taken + ")");
}

// One line on its own: the last one, when it has no line feed.
char* mate_one(std::string_view line, char* out) {
  if (line.empty()) return out;  // an empty line writes nothing, not even a line end
  char* const end = helixmate::write_base_mates(line.data(), line.size(), out);
  *end = '\n';
  return end + 1;
}

// The whole lines at the start of `lines` whose answers fit `room`, the kernel's slack
// included: all of them unless the output buffer is small, and always the first unless it is
// too long, since the room holds the longest line there may be. `lines` ends in a line feed.
std::string_view fitting(std::string_view lines, std::span<char> room) {
  const std::size_t most = std::min(lines.size(), room.size() - helixmate::mate_slack);
  return lines.substr(0, lines.rfind('\n', most - 1) + 1);
}

// Reads `count` lines (none when it is 0 or less) and answers each as soon as it is read:
// every whole line already read is answered at once by the kernel, straight into the output,
// and the answers go out before the program waits for more input.
void answer_lines(console::Input& in, console::Output& out, std::int64_t count) {
  for (std::int64_t left = count; left > 0;) {
    // The lines first: reading more writes out what is pending, and frees the room.
    const std::string_view lines = in.buffered_lines();
    const std::span<char> room = out.make_room(line_bytes + helixmate::mate_slack);
    const helixmate::Mated mated =
        lines.empty() ? helixmate::Mated{0, 0, room.data()}
                      : helixmate::mate_lines(fitting(lines, room), left, room.data());
    if (mated.lines == 0) {
      // No whole line to take: the last line has no line feed, the next is too long, or
      // the input has ended. line() reads it or refuses it.
      const std::string_view line = in.line(helixmate::max_strand_length);
      out.commit(mate_one(line, out.make_room(line.size() + 1).data()));
      --left;
      continue;
    }
    out.commit(mated.end);
    in.skip_lines(mated.taken, mated.lines);
    left -= mated.lines;
  }
}

void job(console::Input& in, console::Output& out) {
  check_path();
  // The lines after the count's, and the rest of the count's own line: counted in 64 bits,
  // so that the largest count cannot overflow.
  const std::int64_t lines = std::int64_t{in.leading_whole()} + 1;
  answer_lines(in, out, lines);
}

// What --help says of it.
constexpr std::string_view help =
    "Print the complementary strand of each line as soon as the line is read.\n"
    "\n"
    "Input: the count N on the first line, whose rest is read as a line too, then N\n"
    "lines of at most 254 characters.\n"
    "Output: for each line, its base letters complemented (A and T, C and G\n"
    "exchanged) and every other character dropped, then a line end; an empty line\n"
    "prints nothing.\n";

}  // namespace

int main(int argc, char** argv) {
  return console::run({"helixmate-stream", help, job}, argc, argv);
}
