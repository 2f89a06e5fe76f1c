/*
 * Writes whole texts to descriptors and reads the program's input, from a named file or from
 * standard input, retrying a call whenever system::try_again allows it. StandardOutput records
 * whether anything was written and whether the last write ended inside a line. Its close records
 * whether output shared the input's terminal or went to a pipe, so the queries that report those
 * come after close.
 */
#include "standard_streams.hpp"

#include <cerrno>
#include <cstring>

#include "quoting.hpp"
#include "system.hpp"

namespace console {

int write_all_to(int fd, std::string_view text) {
  while (!text.empty()) {
    const long written = system::write(fd, text.data(), text.size());
    if (written < 0) {
      const int error = errno;
      // errno is kept before try_again runs, so the error returned is the write's own.
      if (system::try_again(fd, true)) continue;
      return error;
    }
    // A partial write drops only what went out: 10 of 30 bytes written leaves 20 for the next
    // pass.
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

InputFile::InputFile() {
  system::read_standard_input_as_bytes();
}

InputFile::InputFile(const char* path) : fd_(system::open_to_read(path)), path_(path) {
  if (fd_ < 0) open_error_ = errno;
}

InputFile::~InputFile() {
  // An InputFile for standard input has no path_, and its descriptor is not closed here.
  if (path_ != nullptr && fd_ >= 0) (void)system::close(fd_);
}

Source::Result InputFile::read_some(char* data, std::size_t size) {
  for (;;) {
    const long got = system::read(fd_, data, size);
    if (got >= 0) return {static_cast<std::size_t>(got), 0};
    const int error = errno;
    if (!system::try_again(fd_, false)) {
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
  if (size != 0) system::seek_back(fd_, size);
}

int StandardOutput::write_all(const char* data, std::size_t size) {
  if (size == 0) return 0;
  written_ = true;
  // Only the last byte decides: "ab\n" ends outside a line, "ab" inside one.
  inside_line_ = data[size - 1] != '\n';
  const int error = write_all_to(1, {data, size});
  if (error != 0) failed_ = true;
  return error;
}

int StandardOutput::close() {
  // Both are checked before descriptor 1 is closed, while it can still be examined.
  on_input_terminal_ = system::same_terminal(1, 0);
  to_pipe_ = system::is_pipe(1);
  const int error = system::close(1) == 0 ? 0 : errno;
  // A failed write was reported already; a closed output that nothing was written to is
  // no failure; an interrupted close has closed all the same.
  if (failed_ || error == EINTR || (error == EBADF && !written_)) return 0;
  return error;
}

bool StandardOutput::left_inside_line_on_input_terminal() const {
  return inside_line_ && on_input_terminal_;
}

bool StandardOutput::to_pipe() const {
  return to_pipe_;
}

void write_error(std::string_view text) {
  (void)write_all_to(2, text);
}

}  // namespace console
