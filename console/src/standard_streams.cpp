#include "standard_streams.hpp"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "quoting.hpp"

namespace console {
namespace {

#ifdef _WIN32
// Reads and writes through the C runtime's descriptors. Output is in text mode: a line feed
// goes out as CR LF, the platform's line end.
long read_fd(int fd, char* data, std::size_t size) {
  return _read(fd, data, static_cast<unsigned>(size > 1u << 30 ? 1u << 30 : size));
}
long write_fd(int fd, const char* data, std::size_t size) {
  return _write(fd, data, static_cast<unsigned>(size > 1u << 30 ? 1u << 30 : size));
}
int close_fd(int fd) {
  return _close(fd);
}
constexpr short to_read = 0;
constexpr short to_write = 0;
// Only an interruption; no descriptor of the console runtime is non-blocking.
bool waited(int, short) {
  return errno == EINTR;
}
bool is_console(int fd) {
  DWORD mode = 0;
  return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), &mode) != 0;
}
bool is_pipe(int fd) {
  return GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) == FILE_TYPE_PIPE;
}
#else
long read_fd(int fd, char* data, std::size_t size) {
  return ::read(fd, data, size);
}
long write_fd(int fd, const char* data, std::size_t size) {
  return ::write(fd, data, size);
}
int close_fd(int fd) {
  return ::close(fd);
}
constexpr short to_read = POLLIN;
constexpr short to_write = POLLOUT;
// After an interruption, or on a descriptor that a parent left non-blocking, until it is
// ready for `events`: the run then goes on as on a blocking one. False for any other error.
bool waited(int fd, short events) {
  if (errno == EINTR) return true;
  if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
  pollfd ready{fd, events, 0};
  while (::poll(&ready, 1, -1) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}
bool is_pipe(int fd) {
  struct stat file {};
  return ::fstat(fd, &file) == 0 && (S_ISFIFO(file.st_mode) || S_ISSOCK(file.st_mode));
}
#endif

}  // namespace

#ifdef _WIN32
bool same_terminal(int a, int b) {
  return is_console(a) && is_console(b);
}
#else
bool same_terminal(int a, int b) {
  struct stat first {};
  struct stat second {};
  return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && S_ISCHR(first.st_mode) &&
         S_ISCHR(second.st_mode) && first.st_rdev == second.st_rdev;
}
#endif

int write_all_to(int fd, std::string_view text) {
  while (!text.empty()) {
    const long written = write_fd(fd, text.data(), text.size());
    if (written < 0) {
      const int error = errno;
      if (waited(fd, to_write)) continue;
      return error;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

#ifdef _WIN32
InputFile::InputFile() {
  if (!is_console(0)) (void)_setmode(0, _O_BINARY);
}

InputFile::InputFile(const char* path) : fd_(_open(path, _O_RDONLY | _O_BINARY)), path_(path) {
  if (fd_ < 0) open_error_ = errno;
}
#else
InputFile::InputFile() = default;

InputFile::InputFile(const char* path) : fd_(::open(path, O_RDONLY | O_CLOEXEC)), path_(path) {
  if (fd_ < 0) open_error_ = errno;
}
#endif

InputFile::~InputFile() {
  if (path_ != nullptr && fd_ >= 0) (void)close_fd(fd_);
}

Source::Result InputFile::read_some(char* data, std::size_t size) {
  for (;;) {
    const long got = read_fd(fd_, data, size);
    if (got >= 0) return {static_cast<std::size_t>(got), 0};
    const int error = errno;
    if (!waited(fd_, to_read)) {
      failed_ = true;
      return {0, error};
    }
  }
}

std::string InputFile::read_failure(int error) const {
  if (path_ == nullptr) return Source::read_failure(error);
  return quoted_name(path_) + ": " + std::strerror(error);
}

void InputFile::give_back(std::size_t size) {
  if (size == 0 || fd_ < 0) return;
#ifdef _WIN32
  // Typed input is in the console's text mode, and a console cannot seek anyway.
  if (!is_console(fd_)) (void)_lseeki64(fd_, -static_cast<long long>(size), SEEK_CUR);
#else
  (void)::lseek(fd_, -static_cast<off_t>(size), SEEK_CUR);
#endif
}

int StandardOutput::write_all(const char* data, std::size_t size) {
  if (size == 0) return 0;
  written_ = true;
  inside_line_ = data[size - 1] != '\n';
  const int error = write_all_to(1, {data, size});
  failed_ = failed_ || error != 0;
  return error;
}

int StandardOutput::close() {
  on_input_terminal_ = same_terminal(1, 0);
  to_pipe_ = is_pipe(1);
  closed_ = true;
  const int error = close_fd(1) == 0 ? 0 : errno;
  // A failed write was reported already; a closed output that nothing was written to is
  // no failure; an interrupted close has closed all the same.
  if (failed_ || error == EINTR || (error == EBADF && !written_)) return 0;
  return error;
}

bool StandardOutput::left_inside_line_on_input_terminal() const {
  return inside_line_ && (closed_ ? on_input_terminal_ : same_terminal(1, 0));
}

bool StandardOutput::to_pipe() const {
  return closed_ ? to_pipe_ : is_pipe(1);
}

void write_error(std::string_view text) {
  (void)write_all_to(2, text);
}

}  // namespace console
