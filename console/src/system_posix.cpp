/*
 * Wraps the POSIX calls the console streams need; most pass straight through, returning -1 with
 * errno set. Only try_again does more, waiting on a non-blocking descriptor, and standard input is
 * left as it is.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "system.hpp"

namespace console::system {

long read(int fd, char* data, std::size_t size) {
  return ::read(fd, data, size);
}

long write(int fd, const char* data, std::size_t size) {
  return ::write(fd, data, size);
}

int close(int fd) {
  return ::close(fd);
}

int open_to_read(const char* path) {
  return ::open(path, O_RDONLY | O_CLOEXEC);
}

void read_standard_input_as_bytes() {}

bool try_again(int fd, bool writing) {
  if (errno == EINTR) return true;
  if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
  // On EAGAIN, poll with no timeout waits until the descriptor is ready, retrying after
  // interruptions, so the caller's next attempt does not spin.
  pollfd ready{fd, static_cast<short>(writing ? POLLOUT : POLLIN), 0};
  while (::poll(&ready, 1, -1) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// On a pipe or terminal lseek fails, and that failure is ignored, which leaves such input
// untouched.
void seek_back(int fd, std::size_t size) {
  (void)::lseek(fd, -static_cast<off_t>(size), SEEK_CUR);
}

bool same_terminal(int a, int b) {
  struct stat first {};
  struct stat second {};
  return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && S_ISCHR(first.st_mode) &&
         S_ISCHR(second.st_mode) && first.st_rdev == second.st_rdev;
}

bool is_pipe(int fd) {
  struct stat file {};
  return ::fstat(fd, &file) == 0 && (S_ISFIFO(file.st_mode) || S_ISSOCK(file.st_mode));
}

std::string documentation(std::string_view program) {
  return "man " + std::string(program);
}

}  // namespace console::system
