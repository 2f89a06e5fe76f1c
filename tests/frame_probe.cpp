// A program on the console frame for the frame's own tests: its job does what the variable
// FRAME_PROBE says, so that a test can make a job fail in ways no real program does.
//   unset            copies the first line of the input to the output
//   "nothing"        reads and writes nothing
//   "out of memory"  throws std::bad_alloc
//   "logic error"    throws std::logic_error
//   "not an error"   throws an int

#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string_view>

#include "console/frame.hpp"

namespace {

void job(console::Input& in, console::Output& out) {
  const char* const asked = std::getenv("FRAME_PROBE");
  const std::string_view what = asked != nullptr ? asked : "";
  if (what == "nothing") return;
  if (what == "out of memory") throw std::bad_alloc();
  if (what == "logic error") throw std::logic_error("a logic error");
  if (what == "not an error") throw 42;
  out.put(in.line(80));
  out.put('\n');
}

}  // namespace

int main(int argc, char** argv) {
  return console::run({"frame-probe", "Probe the console frame.\n", job}, argc, argv);
}
