// A program on the console frame for the frame's own tests: its job does what the variable
// FRAME_PROBE says, so that a test can make a job fail in ways no real program does.
//   unset            copies the first line of the input to the output
//   "nothing"        reads and writes nothing
//   "out of memory"  throws std::bad_alloc
//   "logic error"    throws std::logic_error
//   "not an error"   throws an int
// and closing standard output fails, once it has closed, as FRAME_PROBE_CLOSE says: "EIO" or
// "EINTR".

#include <cerrno>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string_view>

#include "console/frame.hpp"

// Linked in place of close() (-Wl,--wrap=close), for the probe's own code and the console
// layer's.
extern "C" int __real_close(int fd);   // NOLINT(bugprone-reserved-identifier)
extern "C" int __wrap_close(int fd) {  // NOLINT(bugprone-reserved-identifier)
  const int closed = __real_close(fd);
  const char* const failing = std::getenv("FRAME_PROBE_CLOSE");
  if (fd != 1 || failing == nullptr) return closed;
  errno = std::string_view(failing) == "EINTR" ? EINTR : EIO;
  return -1;
}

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
