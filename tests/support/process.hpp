#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// An unnamed temporary file, closed when it goes out of scope.
class TempFile {
 public:
  TempFile();
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  int fd() const;

 private:
  std::FILE* file_;
};

// A file in the temporary folder holding `text`, removed when it goes out of scope.
class NamedFile {
 public:
  explicit NamedFile(std::string_view text);
  ~NamedFile();
  NamedFile(const NamedFile&) = delete;
  NamedFile& operator=(const NamedFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The built program of that name, or the program at that path.
std::string program_path(std::string_view program);

// Every program the build makes, by name.
std::vector<std::string> programs();

// The command that runs the program with `args`: on another processor's build, under its
// emulator.
std::vector<std::string> command(std::string_view program, const std::vector<std::string>& args);

// The name of a program as a test's name: letters, digits and underscores.
std::string test_name(std::string_view program);

// How a program is started beyond its standard streams.
struct Launch {
  std::vector<std::string> args{};         // after the program's name
  bool own_process_group = false;          // as a shell starts a job, so that it can be stopped
  bool new_session = false;                // with no shell at all, as a daemon starts it
  std::vector<std::string> environment{};  // NAME=VALUE beside the test's own; NAME: left out
};

// What a finished run left behind.
struct Outcome {
  std::string out;
  std::string err;
  int status;  // the exit status, or 128 plus the signal that ended it
};

// Runs the program with `input` as a file on standard input.
Outcome run_program(std::string_view program, std::string_view input, const Launch& launch = {});

// What a run wrote to standard output, write by write.
struct Writes {
  std::vector<std::string> pieces;  // each write, cut in pages
  int status;                       // as in Outcome
};

// Runs the program as run_program does, its standard output a pipe in packet mode (pipe2
// with O_DIRECT), which hands back each write in pieces of its own; nothing where the system
// has no such pipes.
std::optional<Writes> run_program_writes(std::string_view program, std::string_view input);

// The arguments of exec for a command: pointers into `words`, then a null one.
std::vector<char*> argv_of(const std::vector<std::string>& words);

// Starts the program on the given descriptors for standard input, output and error; an
// input or output below 0 starts it with that stream closed.
pid_t spawn(std::string_view program, int in, int out, int err, const Launch& launch = {});

// Starts the program with `args` in a child that first runs `prepare`, after fork and before
// exec, for what posix_spawn cannot do: another user, a controlling terminal, a priority, a
// limit. Every signal is at its default. `prepare` sets up the standard streams itself and
// calls only what is safe after fork.
pid_t spawn_prepared(std::string_view program, const std::function<void()>& prepare,
                     const std::vector<std::string>& args = {});

// How long a test waits for what must come, a program's end, a prompt, a mode: only a
// program that hangs takes this long, however busy or emulated the machine. Tests wait for
// states; none judges by the time a program takes.
constexpr std::chrono::milliseconds patience = std::chrono::minutes(5);

// In a child about to run as another user, in a build made to count what it runs: the counts
// go to a folder that user may write, from which the coverage report takes them.
void write_counts_elsewhere();

// Whether refuse_waits() knows this processor.
bool can_refuse_waits();

// In a child: from now on, every wait on descriptors (poll, ppoll) fails as invalid, as the
// system fails one it cannot make; every other call goes through. False where it cannot.
bool refuse_waits();

// The status of the child once it has ended, or nothing if it is still running after `limit`.
std::optional<int> wait_for(pid_t child, std::chrono::milliseconds limit = patience);

// As wait_for, but a child still running after `limit` is killed.
std::optional<int> finish(pid_t child, std::chrono::milliseconds limit = patience);

// The state of a process as the system shows it: 'R' running, 'S' asleep, 'T' stopped, ...;
// '?' once it is gone.
char state_of(pid_t process);

// Whether `condition()` comes to hold, tried again until it does or `limit` has passed.
bool comes_to(const std::function<bool()>& condition, std::chrono::milliseconds limit = patience);

// Everything in the file behind the descriptor, from its start.
std::string read_all(int fd);

}  // namespace testing_support
