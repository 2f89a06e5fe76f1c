// helixmate-stream: prints the complementary strand of each line as soon as it is read.
//
// Input: the count N, then N lines of base letters; the rest of the count's line is read as
// a line too. Output: per line of at least one character, its base letters with A and T
// exchanged and C and G exchanged, other characters dropped, then a line feed. Each line's
// answer is written out before the program waits for more input.

#include <cstdint>
#include <string_view>

#include "bases.hpp"
#include "console/answer_lines.hpp"
#include "console/frame.hpp"
#include "strand_lines.hpp"

namespace {

// One line on its own: the last one, when it has no line feed.
char* mate_one(std::string_view line, char* out) {
  if (line.empty()) return out;  // an empty line writes nothing, not even a line end
  char* const end = helixmate::write_base_mates(line.data(), line.size(), out);
  *end = '\n';
  return end + 1;
}

// Many lines at once with the kernel, or the last one alone.
constexpr console::LineAnswers strand_mates = {helixmate::max_strand_length, helixmate::mate_slack,
                                               helixmate::mate_lines, mate_one};

void job(console::Input& in, console::Output& out) {
  // The lines after the count's, and the rest of the count's own line: counted in 64 bits,
  // so that the largest count cannot overflow.
  const std::int64_t lines = std::int64_t{in.whole()} + 1;
  console::answer_lines(in, out, lines, strand_mates);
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
