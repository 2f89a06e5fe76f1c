#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What the standard streams and the frame need of the system: one file per platform
// (system_posix.cpp, system_windows.cpp), which CMake chooses. Descriptors are the C
// runtime's; a call that fails returns -1 and leaves the reason in errno.
namespace console::system {

long read(int fd, char* data, std::size_t size);
// On Windows, in text mode: a line feed goes out as CR LF, the platform's line end.
long write(int fd, const char* data, std::size_t size);
int close(int fd);

// Opens a file to read the bytes it holds.
int open_to_read(const char* path);

// Standard input made to give the bytes a file or pipe holds; typed input keeps the
// terminal's or console's own rules.
void read_standard_input_as_bytes();

// After a read or write that failed with errno: whether to try it again, once the descriptor
// is ready (for `writing`, or for reading). So it is after an interruption, and on a
// descriptor that a parent left non-blocking, so that the run goes on as on a blocking one.
bool try_again(int fd, bool writing);

// Puts the offset of a seekable input back by `size` bytes; one that cannot seek is left.
void seek_back(int fd, std::size_t size);

// Whether the two descriptors are the same terminal; on Windows, both the console.
bool same_terminal(int a, int b);

// Whether the descriptor is a pipe (or a socket, which a shell may use as one).
bool is_pipe(int fd);

// Where the whole documentation of a program is, as --help names it.
std::string documentation(std::string_view program);

}  // namespace console::system
