#include "process.hpp"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {
namespace {

int decode(int raw) {
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

}  // namespace

TempFile::TempFile() : file_(std::tmpfile()) {
  if (file_ == nullptr) throw std::runtime_error("no temporary file");
}
TempFile::~TempFile() {
  std::fclose(file_);
}
int TempFile::fd() const {
  return fileno(file_);
}

NamedFile::NamedFile(std::string_view text) {
  const char* const folder = std::getenv("TMPDIR");
  path_ = std::string(folder != nullptr ? folder : "/tmp") + "/console-test-XXXXXX";
  const int fd = mkstemp(path_.data());
  if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    throw std::runtime_error("cannot write a named file");
  }
  close(fd);
}
NamedFile::~NamedFile() {
  unlink(path_.c_str());
}

std::string program_path(std::string_view program) {
  if (program.find('/') != std::string_view::npos) return std::string(program);
  return std::string(PROGRAM_DIR) + "/" + std::string(program);
}

namespace {

// The items of a list separated by commas.
std::vector<std::string> items(std::string_view list) {
  std::vector<std::string> names;
  while (!list.empty()) {
    const std::size_t comma = std::min(list.find(','), list.size());
    names.emplace_back(list.substr(0, comma));
    list.remove_prefix(std::min(comma + 1, list.size()));
  }
  return names;
}

}  // namespace

std::vector<std::string> programs() {
  return items(PROGRAMS);
}

std::vector<std::string> command(std::string_view program, const std::vector<std::string>& args) {
  std::vector<std::string> words = items(LAUNCHER);
  words.push_back(program_path(program));
  words.insert(words.end(), args.begin(), args.end());
  return words;
}

std::string test_name(std::string_view program) {
  std::string name(program);
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

std::vector<char*> argv_of(const std::vector<std::string>& words) {
  std::vector<char*> argv(words.size() + 1, nullptr);
  std::transform(words.begin(), words.end(), argv.begin(),
                 [](const std::string& word) { return const_cast<char*>(word.c_str()); });
  return argv;
}

pid_t spawn(std::string_view program, int in, int out, int err, const Launch& launch) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (in < 0) {
    posix_spawn_file_actions_addclose(&actions, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, in, 0);
  }
  if (out < 0) {
    posix_spawn_file_actions_addclose(&actions, 1);
  } else {
    posix_spawn_file_actions_adddup2(&actions, out, 1);
  }
  posix_spawn_file_actions_adddup2(&actions, err, 2);
  // Every signal as a shell leaves it to a command it starts, whatever this test ignores.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigdefault(&attributes, &all);
  short flags = POSIX_SPAWN_SETSIGDEF;
  if (launch.own_process_group) {
    flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  if (launch.new_session) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&attributes, flags);
  const std::vector<std::string> words = command(program, launch.args);
  std::vector<char*> argv = argv_of(words);
  // The launch's variables, then the test's own but those it sets: an emulator takes the last
  // of two, the C library the first.
  std::vector<std::string> environment;
  std::copy_if(launch.environment.begin(), launch.environment.end(),
               std::back_inserter(environment),
               [](const std::string& variable) { return variable.find('=') != std::string::npos; });
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view name(*variable, std::strcspn(*variable, "="));
    const bool set = std::any_of(
        launch.environment.begin(), launch.environment.end(), [&](const std::string& ours) {
          return ours.starts_with(name) && (ours.size() == name.size() || ours[name.size()] == '=');
        });
    if (!set) environment.emplace_back(*variable);
  }
  std::vector<char*> envp = argv_of(environment);
  pid_t child = 0;
  const int error = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + words.front());
  return child;
}

pid_t spawn_prepared(std::string_view program, const std::function<void()>& prepare,
                     const std::vector<std::string>& args) {
  const std::vector<std::string> words = command(program, args);
  std::vector<char*> argv = argv_of(words);
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("cannot start " + words.front());
  if (child == 0) {
    for (int signal_number = 1; signal_number < NSIG; ++signal_number)
      signal(signal_number, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    prepare();
    execv(argv[0], argv.data());
    _exit(127);
  }
  return child;
}

std::optional<int> wait_for(pid_t child, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int raw = 0;
    const pid_t ended = waitpid(child, &raw, WNOHANG);
    if (ended == child) return decode(raw);
    if (ended < 0) return std::nullopt;  // no child of this process, or one waited for already
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

std::optional<int> finish(pid_t child, std::chrono::milliseconds limit) {
  const auto status = wait_for(child, limit);
  if (!status) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  return status;
}

namespace {

#if defined(__x86_64__) || defined(__aarch64__) || defined(__s390x__)
// A filter of system calls that refuses poll and ppoll.
#if defined(__x86_64__)
constexpr std::uint32_t native_calls = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t native_calls = AUDIT_ARCH_AARCH64;
#else
constexpr std::uint32_t native_calls = AUDIT_ARCH_S390X;
#endif

constexpr auto waits_refused = std::to_array<sock_filter>({
    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, native_calls, 1, 0),
    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
#ifdef __NR_poll
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_poll, 2, 0),
#else
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_ppoll, 2, 0),  // (no poll on this processor)
#endif
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_ppoll, 1, 0),
    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
});

}  // namespace

bool can_refuse_waits() {
  return true;
}

bool refuse_waits() {
  sock_fprog program{static_cast<unsigned short>(waits_refused.size()),
                     const_cast<sock_filter*>(waits_refused.data())};  // NOLINT
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}
#else
}  // namespace

// Processors whose calls the filter doesn't know.
bool can_refuse_waits() {
  return false;
}

bool refuse_waits() {
  return false;
}
#endif

void write_counts_elsewhere() {
#ifdef CONSOLE_COVERAGE_ELSEWHERE
  // The build's own folders, left out of the path, so that the folder of counts has the
  // build's layout.
  setenv("GCOV_PREFIX", CONSOLE_COVERAGE_ELSEWHERE, 1);
  setenv("GCOV_PREFIX_STRIP", CONSOLE_COVERAGE_STRIP, 1);
#endif
}

char state_of(pid_t process) {
  std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t after_name = line.rfind(')');
  return after_name == std::string::npos || after_name + 2 >= line.size() ? '?'
                                                                          : line[after_name + 2];
}

bool comes_to(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::string read_all(int fd) {
  std::string text;
  char chunk[4096];
  for (off_t at = 0;;) {
    const ssize_t got = pread(fd, chunk, sizeof chunk, at);
    if (got <= 0) return text;
    text.append(chunk, static_cast<std::size_t>(got));
    at += got;
  }
}

namespace {

// Puts `input` in the file, to be read from its start.
void hold(const TempFile& file, std::string_view input) {
  if (write(file.fd(), input.data(), input.size()) != static_cast<ssize_t>(input.size()) ||
      lseek(file.fd(), 0, SEEK_SET) != 0) {
    throw std::runtime_error("cannot write the input file");
  }
}

// The status of a run that must end.
int ended(pid_t child, std::string_view program) {
  const auto status = finish(child);
  if (!status) throw std::runtime_error(std::string(program) + " did not end");
  return *status;
}

}  // namespace

Outcome run_program(std::string_view program, std::string_view input, const Launch& launch) {
  TempFile in, out, err;
  hold(in, input);
  const int status = ended(spawn(program, in.fd(), out.fd(), err.fd(), launch), program);
  return {read_all(out.fd()), read_all(err.fd()), status};
}

std::optional<Writes> run_program_writes(std::string_view program, std::string_view input) {
  TempFile in, err;
  hold(in, input);
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_DIRECT) != 0) return std::nullopt;
  const pid_t child = spawn(program, in.fd(), pipe_ends[1], err.fd());
  close(pipe_ends[1]);
  Writes writes{};
  std::vector<char> chunk(1 << 16);
  for (ssize_t got; (got = read(pipe_ends[0], chunk.data(), chunk.size())) > 0;)
    writes.pieces.emplace_back(chunk.data(), static_cast<std::size_t>(got));
  close(pipe_ends[0]);
  writes.status = ended(child, program);
  return writes;
}

}  // namespace testing_support
