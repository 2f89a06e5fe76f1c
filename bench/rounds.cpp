// Runs several commands on one input file, round by round, and prints the median CPU time
// (user + system) and wall time of each. Within a round the commands run one after another
// on the same file, so that a load on the machine falls on all of them alike.
//   rounds ROUNDS INPUT null|pipe COMMAND [--- COMMAND]...
// A COMMAND is words as for env(1): NAME=VALUE words first set the environment, then the
// program and its arguments. Its standard output goes to /dev/null, or with `pipe` into a
// pipe that this program empties (its own time is not counted). Prints one line per
// command: "<cpu ns> <wall ns> <least cpu ns>", medians and the least CPU time of a round.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Command {
  std::vector<std::string> environment;  // NAME=VALUE, added to this program's own
  std::vector<std::string> words;
  std::vector<long long> cpu, wall;
};

long long now_ns() {
  timespec at{};
  clock_gettime(CLOCK_MONOTONIC, &at);
  return at.tv_sec * 1'000'000'000LL + at.tv_nsec;
}

long long ns(const timeval& t) {
  return t.tv_sec * 1'000'000'000LL + t.tv_usec * 1'000LL;
}

std::vector<char*> pointers(std::vector<std::string>& words) {
  std::vector<char*> all(words.size() + 1, nullptr);
  std::transform(words.begin(), words.end(), all.begin(),
                 [](std::string& word) { return word.data(); });
  return all;
}

// One run: the command on `input`, its output to /dev/null or a pipe drained here.
void run(Command& command, const char* input, bool pipe_out) {
  const int in = open(input, O_RDONLY);
  int out[2] = {open("/dev/null", O_WRONLY), -1};
  if (pipe_out && pipe(out) != 0) std::exit(1);
  if (!pipe_out) out[1] = out[0];
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  std::vector<std::string> environment;
  for (char** name = environ; *name != nullptr; ++name)
    environment.emplace_back(*name);
  environment.insert(environment.end(), command.environment.begin(), command.environment.end());
  std::vector<char*> argv = pointers(command.words);
  std::vector<char*> envp = pointers(environment);
  const long long start = now_ns();
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
    std::fprintf(stderr, "rounds: cannot start %s\n", argv[0]);
    std::exit(1);
  }
  close(in);
  if (pipe_out) {
    close(out[1]);
    static char drained[1 << 16];
    while (read(out[0], drained, sizeof drained) > 0) {
    }
  }
  close(out[0]);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  command.wall.push_back(now_ns() - start);
  command.cpu.push_back(ns(usage.ru_utime) + ns(usage.ru_stime));
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "rounds: %s failed\n", argv[0]);
    std::exit(1);
  }
}

long long median(std::vector<long long> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: rounds ROUNDS INPUT null|pipe COMMAND [--- COMMAND]...\n");
    return 2;
  }
  const int rounds = std::atoi(argv[1]);
  const char* input = argv[2];
  const bool pipe_out = std::string_view(argv[3]) == "pipe";
  std::vector<Command> commands(1);
  for (int i = 4; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "---") {
      commands.emplace_back();
    } else if (commands.back().words.empty() && word.find('=') != std::string_view::npos) {
      commands.back().environment.emplace_back(word);
    } else {
      commands.back().words.emplace_back(word);
    }
  }
  // One untimed run of each, so that the file is in memory and the processor awake.
  for (Command& command : commands) {
    run(command, input, pipe_out);
    command.cpu.clear();
    command.wall.clear();
  }
  for (int round = 0; round < rounds; ++round) {
    for (Command& command : commands)
      run(command, input, pipe_out);
  }
  for (const Command& command : commands) {
    std::printf("%lld %lld %lld\n", median(command.cpu), median(command.wall),
                *std::min_element(command.cpu.begin(), command.cpu.end()));
  }
}
