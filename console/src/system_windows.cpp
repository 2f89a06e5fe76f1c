#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "system.hpp"

namespace console::system {
namespace {

// The C runtime reads and writes at most this much at once.
unsigned at_most_a_gibibyte(std::size_t size) {
  return static_cast<unsigned>(size > 1u << 30 ? 1u << 30 : size);
}

HANDLE handle_of(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

bool is_console(int fd) {
  DWORD mode = 0;
  return GetConsoleMode(handle_of(fd), &mode) != 0;
}

}  // namespace

long read(int fd, char* data, std::size_t size) {
  return _read(fd, data, at_most_a_gibibyte(size));
}

long write(int fd, const char* data, std::size_t size) {
  return _write(fd, data, at_most_a_gibibyte(size));
}

int close(int fd) {
  return _close(fd);
}

int open_to_read(const char* path) {
  return _open(path, _O_RDONLY | _O_BINARY);
}

void read_standard_input_as_bytes() {
  if (!is_console(0)) (void)_setmode(0, _O_BINARY);
}

// Only an interruption: no descriptor of the console runtime is non-blocking.
bool try_again(int, bool) {
  return errno == EINTR;
}

// Typed input is in the console's text mode, and a console cannot seek anyway.
void seek_back(int fd, std::size_t size) {
  if (!is_console(fd)) (void)_lseeki64(fd, -static_cast<long long>(size), SEEK_CUR);
}

bool same_terminal(int a, int b) {
  return is_console(a) && is_console(b);
}

bool is_pipe(int fd) {
  return GetFileType(handle_of(fd)) == FILE_TYPE_PIPE;
}

// There is no man on Windows: the manual is a text file beside the program.
std::string documentation(std::string_view program) {
  return std::string(program) + "-manual.txt, beside the program";
}

}  // namespace console::system
