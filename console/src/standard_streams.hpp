#pragma once

#include <string>
#include <string_view>

#include "console/input.hpp"
#include "console/output.hpp"

namespace console {

// What a program reads: standard input, or a file named on its command line.
class InputFile final : public Source {
 public:
  // Standard input. On Windows, a file or pipe is read as the bytes it holds, as everywhere
  // else; typed input keeps the console's own rules (CR LF, and Ctrl-Z then Enter to end it).
  InputFile();
  // The file at `path`, read as the bytes it holds; open_error() says why it cannot be read.
  explicit InputFile(const char* path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  Result read_some(char* data, std::size_t size) override;
  // For a named file, "<name>: <reason>", the name quoted as the GNU tools quote one.
  std::string read_failure(int error) const override;

  // Gives the last `size` bytes read back to a seekable input, so that whoever reads it next
  // (a shell script's next command, say) starts right after what was consumed. Pipes and
  // terminals cannot take bytes back and are left as they are.
  void give_back(std::size_t size);

  // Why the named file could not be opened, an error number from <cerrno>; 0 when it was.
  int open_error() const { return open_error_; }

  // Whether a read failed.
  bool failed() const { return failed_; }

 private:
  int fd_ = 0;
  const char* path_ = nullptr;  // the name of a file opened here, and closed here
  int open_error_ = 0;
  bool failed_ = false;
};

class StandardOutput final : public Sink {
 public:
  int write_all(const char* data, std::size_t size) override;
  int close() override;

  // Once closed: whether the output went to the terminal that standard input comes from and
  // was left inside a line there, so that a prompt on that terminal starts on a line of its
  // own.
  bool left_inside_line_on_input_terminal() const;

  // Once closed: whether the output went to a pipe (or a socket), whose reader, a pager say,
  // may be using the terminal itself.
  bool to_pipe() const;

 private:
  bool written_ = false;
  bool inside_line_ = false;
  bool failed_ = false;
  bool on_input_terminal_ = false;
  bool to_pipe_ = false;
};

// Writes all of `text` to the descriptor, going on after interruptions and waiting while a
// non-blocking descriptor is full; returns 0, or the error number of a write that failed.
[[nodiscard]] int write_all_to(int fd, std::string_view text);

// Writes one diagnostic to standard error, unbuffered; errors are ignored.
void write_error(std::string_view text);

}  // namespace console
