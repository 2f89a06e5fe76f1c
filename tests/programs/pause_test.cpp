// The closing pause: it waits for a key only when standard input is a terminal and the output
// goes to no pipe, shows its prompt there and nowhere else, counts only a key pressed after
// the prompt, takes a paste as one key, lets the terminal's signal keys act, and leaves the
// terminal as it was, also when a signal ends or stops the program meanwhile.
//
// No test here judges by time: each waits for a state (a prompt on the screen, a mode of the
// terminal, a program asleep waiting for a key, stopped, or ended), so that a busy or
// emulated machine only makes it slower.

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "case_name.hpp"
#include "process.hpp"

namespace {

using testing_support::CaseName;

using testing_support::comes_to;
using testing_support::finish;
using testing_support::read_all;
using testing_support::spawn;
using testing_support::state_of;
using testing_support::TempFile;

const std::string prompt = "Press any key to continue . . .";
// Bracketed paste, asked for while the pause waits, and the marks around a paste.
const std::string paste_on = "\x1b[?2004h";
const std::string paste_off = "\x1b[?2004l";
const std::string paste_start = "\x1b[200~";
const std::string paste_end = "\x1b[201~";

// A pseudo-terminal: the program gets the terminal end, the test types at the other.
class Terminal {
 public:
  Terminal() {
    controller_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (controller_ < 0 || grantpt(controller_) != 0 || unlockpt(controller_) != 0) {
      throw std::runtime_error("no pseudo-terminal");
    }
    terminal_ = open(ptsname(controller_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal_ < 0) throw std::runtime_error("cannot open the pseudo-terminal");
  }
  ~Terminal() {
    close(terminal_);
    if (controller_ >= 0) close(controller_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  int fd() const { return terminal_; }
  std::string path() const { return ptsname(controller_); }
  // The terminal window closed: every read of the terminal then fails (EIO).
  void close_window() {
    close(controller_);
    controller_ = -1;
  }
  void type(std::string_view keys) const {
    ASSERT_EQ(write(controller_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  // Everything the terminal has shown, once `wanted` has appeared `times` times.
  std::string screen_until(std::string_view wanted, int times = 1) {
    (void)comes_to([&] {
      take(20);
      return count(wanted) >= times;
    });
    return screen_;
  }
  // Everything the terminal has shown so far: what a program wrote before the test looks is
  // there, as polling the terminal hands on what the system still holds.
  std::string screen_now() {
    while (take(0)) {
    }
    return screen_;
  }
  // Whether something typed waits to be read, as polling hands on what was typed.
  bool typed_unread() const {
    pollfd ready{terminal_, POLLIN, 0};
    return poll(&ready, 1, 0) == 1;
  }
  termios modes() const {
    termios now{};
    EXPECT_EQ(tcgetattr(terminal_, &now), 0);
    return now;
  }
  // What was typed and not yet read by anyone, as a shell would read it next.
  std::string unread() const {
    const int flags = fcntl(terminal_, F_GETFL);
    fcntl(terminal_, F_SETFL, flags | O_NONBLOCK);
    std::string left;
    char chunk[64];
    for (ssize_t got; (got = read(terminal_, chunk, sizeof chunk)) > 0;)
      left.append(chunk, static_cast<std::size_t>(got));
    fcntl(terminal_, F_SETFL, flags);
    return left;
  }

 private:
  // Takes what the terminal shows within `wait_ms`; whether there was anything.
  bool take(int wait_ms) {
    pollfd ready{controller_, POLLIN, 0};
    if (poll(&ready, 1, wait_ms) != 1) return false;
    char chunk[512];
    const ssize_t got = read(controller_, chunk, sizeof chunk);
    if (got <= 0) return false;
    screen_.append(chunk, static_cast<std::size_t>(got));
    return true;
  }
  int count(std::string_view wanted) const {
    int found = 0;
    for (std::size_t at = screen_.find(wanted); at != std::string::npos;
         at = screen_.find(wanted, at + 1))
      ++found;
    return found;
  }

  int controller_ = -1;
  int terminal_ = -1;
  std::string screen_;
};

bool same_modes(const termios& a, const termios& b) {
  return a.c_lflag == b.c_lflag && a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

// The pause's mode: keys one at a time, unechoed.
bool in_pause_mode(const termios& modes) {
  return (modes.c_lflag & (ICANON | ECHO)) == 0;
}

// Whether the program waits for a key: asleep, with the terminal in the pause's mode and
// nothing typed for it to read.
bool waits_for_a_key(pid_t child, const Terminal& terminal) {
  return state_of(child) == 'S' && in_pause_mode(terminal.modes()) && !terminal.typed_unread();
}

// Ends a program that a test which failed on the way left running, so that the test ends
// at once rather than wait for it.
class EndedAfterwards {
 public:
  explicit EndedAfterwards(pid_t child) : child_(child) {}
  ~EndedAfterwards() {
    if (waitpid(child_, nullptr, WNOHANG) != 0) return;  // ended and waited for
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  EndedAfterwards(const EndedAfterwards&) = delete;
  EndedAfterwards& operator=(const EndedAfterwards&) = delete;

 private:
  pid_t child_;
};

// Whether the program comes to rest, as each of its runs does between the keys and signals a
// test gives it: stopped, ended, or asleep with nothing typed left for it to read.
bool comes_to_rest(pid_t child, const Terminal& terminal) {
  return comes_to([&] {
    const char state = state_of(child);
    return state == 'T' || state == 'Z' || state == '?' ||
           (state == 'S' && !terminal.typed_unread());
  });
}

// Whether the program, once it has shown its prompt, comes to wait for a key: it comes to
// rest, and what it rests in is the wait for a key.
bool comes_to_wait_for_a_key(pid_t child, const Terminal& terminal) {
  return comes_to_rest(child, terminal) && waits_for_a_key(child, terminal);
}

// The program's status once it has ended without waiting for a key; nothing if it waits for
// one, in which case it is ended.
std::optional<int> ends_without_a_key(pid_t child, const Terminal& terminal) {
  (void)comes_to([&] { return state_of(child) == 'Z' || waits_for_a_key(child, terminal); });
  if (state_of(child) != 'Z') kill(child, SIGKILL);
  const std::optional<int> status = finish(child);
  return status == 128 + SIGKILL ? std::nullopt : status;
}

// Whether the program comes to a stop: 'T', as the system shows a stopped process.
bool comes_to_a_stop(pid_t process) {
  return comes_to([&] {
           const char state = state_of(process);
           return state == 'T' || state == 'Z' || state == '?';
         }) &&
         state_of(process) == 'T';
}

// Whether the program, continued, comes to sleep rather than to a stop.
bool comes_to_sleep(pid_t process, const Terminal& terminal) {
  return comes_to_rest(process, terminal) && state_of(process) == 'S';
}

const std::string board =
    "1 1 1 1\n2 2 2 2\n3 3 3 3\n4 4 4 4\n5 5 5 5\n6 6 6 6\n7 7 7 7\n8 8 8 8\n9 9 9 9\n"
    "10 10 10 10\n";

enum class During { nothing, signal, stop_and_continue, stop_without_shell };

struct PauseCase {
  std::string name;
  friend void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.name; }
  const char* program = "meanboard";
  std::string typed = board;  // before the prompt: the input, and whatever else was typed ahead
  int status = 0;
  During during = During::nothing;
  int signal = 0;
  std::string key = "Q";  // pressed after the prompt
  std::string after{};    // typed right after the key, in the same burst: left unread
  bool output_on_terminal = false;
  const char* output_device = nullptr;  // standard output, when a device of the system's
  std::string prompt_after{};           // what the screen shows right before the prompt
  std::vector<std::string> args{};
  std::string term = "xterm-256color";  // the terminal's kind, as TERM names it
  // The terminal is the program's controlling terminal, the program in front, so that the
  // terminal's signal keys reach it.
  bool controlling = false;
};

// Whether the pause asks the terminal of that kind for bracketed paste; "-" is no TERM at all.
bool asks_for_paste(const PauseCase& c) {
  return !c.term.empty() && c.term != "dumb" && c.term != "-";
}

// What the screen shows from the last prompt on: the prompt, then only what closes the pause.
std::string from_last_prompt(const std::string& screen) {
  const std::size_t at = screen.rfind(prompt);
  return at == std::string::npos ? screen : screen.substr(at);
}

class PauseOnTerminalTest : public testing::TestWithParam<PauseCase> {
 protected:
  // A signal that dumps core ends the program all the same, without leaving a file behind.
  static void SetUpTestSuite() {
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
  }
};

// Starts the program of the case on the terminal.
pid_t start(const PauseCase& c, const Terminal& terminal, int out, int err) {
  if (c.output_device != nullptr) out = open(c.output_device, O_WRONLY | O_CLOEXEC);
  // TERM as the case says; no "=" in a launch's variable leaves it out.
  const std::vector<std::string> environment = {c.term == "-" ? "TERM" : "TERM=" + c.term};
  if (c.controlling) {
    const std::string path = terminal.path();
    return testing_support::spawn_prepared(
        c.program,
        [&] {
          setsid();
          const int tty = open(path.c_str(), O_RDWR);  // the session's controlling terminal
          dup2(tty, 0);
          dup2(c.output_on_terminal ? tty : out, 1);
          dup2(err, 2);
          close(tty);
          setenv("TERM", c.term.c_str(), 1);  // (no case both controls and has no TERM)
        },
        c.args);
  }
  if (c.signal == 32 || c.signal == 33) {
    // Started as a shell starts it: posix_spawn would leave signals 32 and 33 ignored.
    return testing_support::spawn_prepared(c.program, [&] {
      dup2(terminal.fd(), 0);
      dup2(out, 1);
      dup2(err, 2);
      setenv("TERM", c.term.c_str(), 1);
    });
  }
  const bool no_shell = c.during == During::stop_without_shell;
  return spawn(c.program, terminal.fd(), c.output_on_terminal ? terminal.fd() : out, err,
               {.args = c.args,
                .own_process_group = !no_shell,
                .new_session = no_shell,
                .environment = environment});
}

TEST_P(PauseOnTerminalTest, WaitsForOneKeyAndLeavesTheTerminalAsItWas) {
  const PauseCase& c = GetParam();
  Terminal terminal;
  TempFile out, err;
  const termios before = terminal.modes();
  const std::string shown_prompt = (asks_for_paste(c) ? paste_on : "") + prompt;
  const std::string closing = prompt + (asks_for_paste(c) ? paste_off : "") + "\r\n";

  const pid_t child = start(c, terminal, out.fd(), err.fd());
  terminal.type(c.typed);
  std::string screen = terminal.screen_until(prompt);
  ASSERT_NE(screen.find(shown_prompt), std::string::npos) << screen;
  if (!c.prompt_after.empty()) {
    EXPECT_NE(screen.find(c.prompt_after + shown_prompt), std::string::npos) << screen;
  }

  // Waiting, unechoed, for a key after the prompt, whatever was typed before it; the output
  // is complete and the prompt is not in it.
  EXPECT_TRUE(comes_to_wait_for_a_key(child, terminal));
  EXPECT_NE(terminal.modes().c_lflag & ISIG, 0u) << "the signal keys taken for keys";
  if (!c.output_on_terminal && c.output_device == nullptr) {
    const std::string written = read_all(out.fd()) + read_all(err.fd());
    EXPECT_EQ(written.find("Press"), std::string::npos);
    EXPECT_FALSE(written.empty());
  }

  if (c.during == During::signal) {
    kill(child, c.signal);
    EXPECT_EQ(finish(child), 128 + c.signal);
    EXPECT_TRUE(same_modes(before, terminal.modes()));
    EXPECT_EQ(from_last_prompt(terminal.screen_now()), closing);
    return;
  }
  if (c.during == During::stop_and_continue) {
    // SIGTSTP by default; SIGSTOP cannot be caught, so only SIGTSTP gives the terminal back
    // while stopped. Either way, continued, the pause shows its prompt again.
    const int stop = c.signal != 0 ? c.signal : SIGTSTP;
    kill(child, stop);
    ASSERT_TRUE(comes_to_a_stop(child));
    if (stop == SIGTSTP) {
      EXPECT_TRUE(same_modes(before, terminal.modes())) << "while stopped";
      EXPECT_NE(terminal.screen_now().find(prompt + paste_off), std::string::npos)
          << "bracketed paste left on while stopped";
    }
    kill(child, SIGCONT);
  }
  if (c.during == During::stop_without_shell) {
    // Nobody could continue it: it is not stopped, and shows the prompt again at once.
    kill(child, SIGTSTP);
  }
  if (c.during == During::stop_and_continue || c.during == During::stop_without_shell) {
    screen = terminal.screen_until(prompt, 2);
    EXPECT_NE(screen.find(prompt), screen.rfind(prompt)) << "the prompt again: " << screen;
    EXPECT_TRUE(comes_to_wait_for_a_key(child, terminal)) << "continued";
  }

  terminal.type(c.key + c.after);
  EXPECT_EQ(finish(child), c.status);
  EXPECT_TRUE(same_modes(before, terminal.modes()));
  EXPECT_EQ(from_last_prompt(terminal.screen_now()), closing);
  EXPECT_EQ(terminal.unread(), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Pause, PauseOnTerminalTest,
    testing::Values(PauseCase{.name = "after_a_good_run"},
                    PauseCase{.name = "after_a_refusal", .typed = "1 2 x\n", .status = 1},
                    // The terminal is fine: only the file failed.
                    PauseCase{.name = "after_a_named_file_that_could_not_be_read",
                              .typed = "",
                              .status = 1,
                              .args = {"/"}},
                    PauseCase{.name = "keys_typed_ahead_do_not_count",
                              .typed = board + "\n\x04 typed ahead\n"},
                    PauseCase{.name = "stopped_and_continued", .during = During::stop_and_continue},
                    PauseCase{.name = "stopped_by_sigstop_and_continued",
                              .during = During::stop_and_continue,
                              .signal = SIGSTOP},
                    // Escape alone ends it too, once a stop has interrupted the wait for a key.
                    PauseCase{.name = "stopped_and_continued_then_escape",
                              .during = During::stop_and_continue,
                              .key = "\x1b"},
                    PauseCase{.name = "stopped_with_no_shell_to_continue_it",
                              .during = During::stop_without_shell},
                    PauseCase{.name = "prompt_on_its_own_line",
                              .program = "admitlist",
                              .typed = "0 5\n",
                              .output_on_terminal = true,
                              .prompt_after = "None.\r\n"},
                    PauseCase{.name = "prompt_right_after_the_echo_when_nothing_was_written",
                              .typed = "1 2 x\n",
                              .status = 1,
                              .output_on_terminal = true,
                              .prompt_after = "1 2 x\r\n"},
                    PauseCase{.name = "prompt_right_after_the_echo_when_output_went_elsewhere",
                              .program = "admitlist",
                              .typed = "0 5\n",
                              .prompt_after = "0 5\r\n"},
                    // A device that is not the terminal is elsewhere too.
                    PauseCase{.name = "prompt_right_after_the_echo_when_output_went_to_a_device",
                              .program = "admitlist",
                              .typed = "0 5\n",
                              .output_device = "/dev/null",
                              .prompt_after = "0 5\r\n"},
                    // A terminal that says it is dumb, or says nothing, is not asked for
                    // bracketed paste, which it would show.
                    PauseCase{.name = "a_dumb_terminal", .term = "dumb"},
                    PauseCase{.name = "a_terminal_of_no_kind", .term = ""},
                    PauseCase{.name = "a_terminal_that_says_nothing_of_its_kind", .term = "-"},
                    // A letter's first byte alone, with no more to come: a key all the same.
                    PauseCase{.name = "a_letter_cut_short", .key = "\xc3"}),
    CaseName{});

// A key that sends several bytes is one key: what is typed right after it stays for the
// shell. Ctrl-S and Ctrl-Q, which a terminal otherwise takes for itself, are keys too, and so
// is a paste, of any length, whatever it holds.
PauseCase one_key(std::string name, std::string key) {
  return {.name = std::move(name), .key = std::move(key), .after = "ls\n"};
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PauseOnTerminalTest,
    testing::Values(one_key("an_arrow", "\x1b[A"), one_key("xterm_f1", "\x1bOP"),
                    one_key("xterm_ctrl_f1", "\x1b[1;5P"),
                    one_key("xterm_shift_f1_of_old", "\x1bO2P"), one_key("vt220_f5", "\x1b[15~"),
                    one_key("linux_console_f1", "\x1b[[A"), one_key("linux_console_f5", "\x1b[[E"),
                    one_key("alt_x", "\x1bx"),
                    one_key("a_sequence_longer_than_16_bytes",
                            "\x1b[" + std::string(20, '1') + "~"),
                    one_key("ended_by_a_control_byte_inside", "\x1b[\x1f"),
                    one_key("a_letter_of_two_bytes", "\xc3\xa9"),
                    one_key("a_letter_of_three_bytes", "\xe2\x82\xac"),
                    one_key("a_letter_of_four_bytes", "\xf0\x9f\x99\x82"),
                    one_key("ctrl_s", "\x13"), one_key("ctrl_q", "\x11"),
                    one_key("a_paste_of_lines", paste_start + "AAAA\rtouch x\rBBBB" + paste_end),
                    one_key("a_paste_of_escape_sequences",
                            paste_start + "\x1b[A\x1b[201\x1b\x1b[20" + paste_end),
                    one_key("a_long_paste", paste_start + std::string(3000, 'y') + paste_end),
                    one_key("a_key_like_the_start_of_a_paste", "\x1b[2001~"),
                    one_key("a_key_that_starts_as_a_paste_but_ends_otherwise", "\x1b[200A"),
                    one_key("an_empty_paste", paste_start + paste_end)),
    CaseName{});

// The terminal's signal keys act as at a shell's read: Ctrl-C interrupts, Ctrl-\ quits, each
// with the terminal as it was and the status 128 plus the signal. Nothing typed is left.
PauseCase signal_key(std::string name, std::string key, int signal_number) {
  return {.name = std::move(name),
          .status = 128 + signal_number,
          .key = std::move(key),
          .controlling = true};
}

INSTANTIATE_TEST_SUITE_P(SignalKeys, PauseOnTerminalTest,
                         testing::Values(signal_key("ctrl_c", "\x03", SIGINT),
                                         signal_key("ctrl_backslash", "\x1c", SIGQUIT)),
                         CaseName{});

// Every signal whose default action ends a program: during the pause, it gives the terminal
// back first, then ends the program as it would have.
PauseCase ended_by(int signal_number) {
  std::string name = "ended_by_sig";
  // The real-time signals are handled as one range; the first stands for them, as an
  // emulator may keep the last for itself.
  if (signal_number == SIGRTMIN) {
    name += "rtmin";
  } else if (const char* abbreviation = sigabbrev_np(signal_number); abbreviation != nullptr) {
    const std::string_view letters = abbreviation;
    std::transform(letters.begin(), letters.end(), std::back_inserter(name),
                   [](char c) { return static_cast<char>(std::tolower(c)); });
  } else {
    name = "ended_by_signal_" + std::to_string(signal_number);
  }
  return {.name = name,
          .status = 128 + signal_number,
          .during = During::signal,
          .signal = signal_number};
}

std::vector<PauseCase> ending_signals() {
  std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT,
                              SIGBUS,  SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE,
                              SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM,
                              SIGPROF, SIGPOLL, SIGPWR,    SIGSYS,  SIGRTMIN};
  // Signals 32 and 33, which the C library keeps for itself; an emulator keeps them too.
  if (std::string_view(LAUNCHER).empty()) signals.insert(signals.end(), {32, 33});
  std::vector<PauseCase> cases(signals.size());
  std::transform(signals.begin(), signals.end(), cases.begin(), ended_by);
  return cases;
}

INSTANTIATE_TEST_SUITE_P(PauseEnds, PauseOnTerminalTest, testing::ValuesIn(ending_signals()),
                         CaseName{});

// A terminal the system refuses to wait on is not waited on: the prompt is taken down at once,
// the terminal as it was.
TEST(Pause, ATerminalTheSystemCannotWaitOnIsNotWaitedOn) {
  if (!std::string_view(LAUNCHER).empty()) GTEST_SKIP() << "the emulator waits itself";
  if (!testing_support::can_refuse_waits()) GTEST_SKIP() << "no filter for this processor";
  Terminal terminal;
  TempFile out, err;
  const termios before = terminal.modes();
  const pid_t child = testing_support::spawn_prepared("meanboard", [&] {
    dup2(terminal.fd(), 0);
    dup2(out.fd(), 1);
    dup2(err.fd(), 2);
    setenv("TERM", "dumb", 1);
    if (!testing_support::refuse_waits()) _exit(126);
  });
  terminal.type(board);
  EXPECT_EQ(finish(child), 0);
  EXPECT_EQ(from_last_prompt(terminal.screen_now()), prompt + "\r\n");
  EXPECT_TRUE(same_modes(before, terminal.modes()));
}

// Signals 32 and 33 the program was started with ignored, as posix_spawn starts every
// program, stay ignored during the pause: a key ends it as before.
TEST(Pause, IgnoredSignals32And33StayIgnored) {
  if (!std::string_view(LAUNCHER).empty()) GTEST_SKIP() << "the emulator keeps them for itself";
  Terminal terminal;
  TempFile out, err;
  const termios before = terminal.modes();
  const pid_t child =
      spawn("meanboard", terminal.fd(), out.fd(), err.fd(), {.environment = {"TERM=dumb"}});
  const EndedAfterwards ended(child);
  terminal.type(board);
  ASSERT_NE(terminal.screen_until(prompt).find(prompt), std::string::npos);
  ASSERT_TRUE(comes_to_wait_for_a_key(child, terminal));
  // A signal the program handles wakes it, and it rests again once handled.
  for (const int signal_number : {32, 33}) {
    kill(child, signal_number);
    ASSERT_TRUE(comes_to_wait_for_a_key(child, terminal)) << signal_number;
  }
  EXPECT_EQ(from_last_prompt(terminal.screen_now()), prompt) << "taken down";
  terminal.type("Q");
  EXPECT_EQ(finish(child), 0);
  EXPECT_TRUE(same_modes(before, terminal.modes()));
}

// A hang-up the program was started with ignored, as under nohup, stays ignored during the
// pause: a key ends it as before.
TEST(Pause, AnIgnoredHangUpStaysIgnored) {
  Terminal terminal;
  TempFile out, err;
  const termios before = terminal.modes();
  const pid_t child = testing_support::spawn_prepared("meanboard", [&] {
    signal(SIGHUP, SIG_IGN);
    dup2(terminal.fd(), 0);
    dup2(out.fd(), 1);
    dup2(err.fd(), 2);
  });
  terminal.type(board);
  ASSERT_NE(terminal.screen_until(prompt).find(prompt), std::string::npos);
  ASSERT_TRUE(comes_to_wait_for_a_key(child, terminal));
  kill(child, SIGHUP);
  // Still waiting once the hang-up has come and gone: a signal pending shows in the state.
  EXPECT_TRUE(comes_to_wait_for_a_key(child, terminal));
  terminal.type("Q");
  EXPECT_EQ(finish(child), 0);
  EXPECT_TRUE(same_modes(before, terminal.modes()));
}

// Output into a pipe may be read by a program on the same terminal, a pager say: the program
// does not pause then, neither showing a prompt nor taking a key or changing the terminal.
// A socket is read as a pipe is.
class PauseOutputTest : public testing::TestWithParam<bool> {};

TEST_P(PauseOutputTest, NoneWhenTheOutputGoesToAPipe) {
  const bool socket = GetParam();
  Terminal terminal;
  TempFile err;
  const termios before = terminal.modes();
  int ends[2];
  ASSERT_EQ(
      socket ? socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) : pipe2(ends, O_CLOEXEC),
      0);
  const pid_t child = spawn("meanboard", terminal.fd(), ends[1], err.fd());
  close(ends[1]);
  const std::string ahead = "typed ahead\n";
  terminal.type(board + ahead);
  std::string result;
  char chunk[512];
  for (ssize_t got; (got = read(ends[0], chunk, sizeof chunk)) > 0;)
    result.append(chunk, static_cast<std::size_t>(got));
  close(ends[0]);
  EXPECT_EQ(ends_without_a_key(child, terminal), 0);
  EXPECT_EQ(result.substr(0, 15), "10-10-10-10-10.");
  EXPECT_EQ(terminal.screen_now().find(prompt), std::string::npos);
  EXPECT_TRUE(same_modes(before, terminal.modes()));
  EXPECT_EQ(terminal.unread(), ahead);
}

INSTANTIATE_TEST_SUITE_P(Pause, PauseOutputTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& p) {
                           return std::string(p.param ? "socket" : "pipe");
                         });

// Starts the program as a shell starts `program &` with SIGTTIN ignored: in a session whose
// controlling terminal is `terminal`, in a process group other than the terminal's
// foreground one. The session's leader waits for it and ends with its status.
pid_t spawn_in_background(std::string_view program, int terminal, int out, int err) {
  const std::vector<std::string> words = testing_support::command(program, {});
  std::vector<char*> argv = testing_support::argv_of(words);
  const pid_t leader = fork();
  if (leader != 0) return leader;
  setsid();
  ioctl(terminal, TIOCSCTTY, 0);
  const pid_t job = fork();
  if (job == 0) {
    setpgid(0, 0);
    signal(SIGTTIN, SIG_IGN);
    signal(SIGPIPE, SIG_DFL);
    dup2(terminal, 0);
    dup2(out, 1);
    dup2(err, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int raw = 0;
  waitpid(job, &raw, 0);
  _exit(WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw));
}

// A background job cannot read its terminal. Its refusal stands, and the terminal, which
// belongs to the job in front, is neither waited on nor changed.
TEST(Pause, ABackgroundJobLeavesTheTerminalAlone) {
  Terminal terminal;
  TempFile out, err;
  const termios before = terminal.modes();
  const pid_t leader = spawn_in_background("meanboard", terminal.fd(), out.fd(), err.fd());
  EXPECT_EQ(finish(leader), 1);
  EXPECT_EQ(read_all(err.fd()), "meanboard: read error: Input/output error\n");
  EXPECT_TRUE(same_modes(before, terminal.modes()));
  EXPECT_EQ(terminal.screen_now().find(prompt), std::string::npos);
}

// A background job that has not read its terminal, as a job that never needs its input,
// does not take it either.
TEST(Pause, ABackgroundJobThatReadNothingLeavesTheTerminalAlone) {
  Terminal terminal;
  TempFile out, err;
  const termios before = terminal.modes();
  setenv("FRAME_PROBE", "nothing", 1);
  const pid_t leader = spawn_in_background(FRAME_PROBE, terminal.fd(), out.fd(), err.fd());
  unsetenv("FRAME_PROBE");
  EXPECT_EQ(finish(leader), 0);
  EXPECT_TRUE(same_modes(before, terminal.modes()));
  EXPECT_EQ(terminal.screen_now().find(prompt), std::string::npos);
}

// Runs a program that asked to be traced up to the end of the system call that shows `text`
// on the terminal; false if it cannot be traced there.
bool run_until_shown(pid_t child, Terminal& terminal, std::string_view text) {
  int raw = 0;
  if (waitpid(child, &raw, 0) != child || !WIFSTOPPED(raw)) return false;  // at its start
  if (ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0) {
    return false;
  }
  long passed_on = 0;  // a signal that stopped it, for it to take
  while (terminal.screen_now().find(text) == std::string::npos) {
    if (ptrace(PTRACE_SYSCALL, child, nullptr, passed_on) != 0) return false;
    if (waitpid(child, &raw, 0) != child || !WIFSTOPPED(raw)) return false;
    passed_on = WSTOPSIG(raw) == (SIGTRAP | 0x80) ? 0 : WSTOPSIG(raw);
  }
  return true;
}

// A key pressed the moment the prompt appears ends the pause: the pause's mode is set before
// the prompt is shown, never after, when it would discard the key. The program is held right
// after the system call that shows the prompt while the key is typed. The key is lost when the
// program then waits for a key with the key already taken from the terminal.
TEST(Pause, AKeyTheMomentThePromptAppearsEndsIt) {
  if (!std::string_view(LAUNCHER).empty()) GTEST_SKIP() << "an emulator cannot be traced";
  Terminal terminal;
  TempFile out, err;
  const pid_t child = testing_support::spawn_prepared("meanboard", [&] {
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    dup2(terminal.fd(), 0);
    dup2(out.fd(), 1);
    dup2(err.fd(), 2);
  });
  const EndedAfterwards ended(child);
  terminal.type(board);
  if (!run_until_shown(child, terminal, "Press")) GTEST_SKIP() << "the program cannot be traced";
  terminal.type("Q");
  ASSERT_EQ(ptrace(PTRACE_DETACH, child, nullptr, nullptr), 0);
  // Lost, seen twice in a row: waiting with nothing typed, its key gone. Once may be the
  // moment the program took the key, as looking hands it on.
  int seen_waiting = 0;
  ASSERT_TRUE(comes_to([&] {
    seen_waiting = waits_for_a_key(child, terminal) ? seen_waiting + 1 : 0;
    return state_of(child) == 'Z' || seen_waiting == 2;
  }));
  ASSERT_LT(seen_waiting, 2) << "the key was lost";
  EXPECT_EQ(finish(child), 0);
}

// A shell for one job: a session whose controlling terminal is `terminal`, the program a
// job in it, in front; the test moves the terminal between the job and the shell as the
// shell's bg and fg do, and signals the job itself. The job may be started with SIGTTIN and
// SIGTTOU ignored, so that the terminal never stops it.
class JobShell {
 public:
  JobShell(const Terminal& terminal, int out, int err, bool terminal_stops_ignored = false) {
    int commands[2], reports[2];
    if (pipe(commands) != 0 || pipe(reports) != 0) throw std::runtime_error("no pipe");
    const std::string path = terminal.path();
    const std::vector<std::string> words = testing_support::command("meanboard", {});
    std::vector<char*> argv = testing_support::argv_of(words);
    leader_ = fork();
    if (leader_ == 0) {
      close(commands[1]);
      close(reports[0]);
      setsid();
      const int tty = open(path.c_str(), O_RDWR);  // the session's controlling terminal
      ioctl(tty, TIOCSCTTY, 0);
      signal(SIGTTOU, SIG_IGN);  // as a shell, which hands the terminal on from behind
      const pid_t program = fork();
      if (program == 0) {
        setpgid(0, 0);
        tcsetpgrp(tty, getpgrp());
        if (terminal_stops_ignored) {
          signal(SIGTTIN, SIG_IGN);
        } else {
          signal(SIGTTOU, SIG_DFL);
        }
        dup2(tty, 0);
        dup2(out, 1);
        dup2(err, 2);
        execv(argv[0], argv.data());
        _exit(127);
      }
      setpgid(program, program);
      tcsetpgrp(tty, program);
      (void)!write(reports[1], &program, sizeof program);
      for (char command = 0; read(commands[0], &command, 1) == 1;) {
        tcsetpgrp(tty, command == 'f' ? program : getpgrp());
        (void)!write(reports[1], &command, 1);
      }
      int raw = 0;
      waitpid(program, &raw, 0);
      _exit(WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw));
    }
    close(commands[0]);
    close(reports[1]);
    commands_ = commands[1];
    reports_ = reports[0];
    if (read(reports_, &job_, sizeof job_) != sizeof job_) throw std::runtime_error("no job");
  }
  ~JobShell() {
    if (commands_ >= 0) {  // not ended: a test that failed on the way
      kill(job_, SIGKILL);
      close(commands_);
    }
    close(reports_);
    (void)finish(leader_);
  }
  JobShell(const JobShell&) = delete;
  JobShell& operator=(const JobShell&) = delete;

  pid_t job() const { return job_; }
  void to_front() const { tell('f'); }
  void to_back() const { tell('b'); }
  // The job's status once it has ended; the shell ends with it.
  std::optional<int> end() {
    close(commands_);
    commands_ = -1;
    return finish(leader_);
  }

 private:
  void tell(char command) const {
    char done = 0;
    ASSERT_EQ(write(commands_, &command, 1), 1);
    ASSERT_EQ(read(reports_, &done, 1), 1);
  }

  pid_t leader_ = -1;
  pid_t job_ = -1;
  int commands_ = -1;
  int reports_ = -1;
};

// Ctrl-Z during the pause stops the program as the terminal stops any job, the terminal as
// it was while stopped; fg continues it, and it pauses as before.
TEST(Pause, CtrlZStopsItAndFgContinuesIt) {
  Terminal terminal;
  TempFile out, err;
  const termios before = terminal.modes();
  JobShell shell(terminal, out.fd(), err.fd());
  terminal.type(board);
  ASSERT_NE(terminal.screen_until(prompt).find(prompt), std::string::npos);
  ASSERT_TRUE(comes_to_wait_for_a_key(shell.job(), terminal));

  terminal.type("\x1a");
  ASSERT_TRUE(comes_to_a_stop(shell.job()));
  EXPECT_TRUE(same_modes(before, terminal.modes()));
  shell.to_back();
  shell.to_front();
  kill(shell.job(), SIGCONT);
  const std::string in_front = terminal.screen_until(prompt, 2);
  EXPECT_NE(in_front.find(prompt), in_front.rfind(prompt)) << "the prompt again: " << in_front;
  EXPECT_TRUE(comes_to_wait_for_a_key(shell.job(), terminal));
  terminal.type("Q");
  EXPECT_EQ(shell.end(), 0);
  EXPECT_TRUE(same_modes(before, terminal.modes()));
  EXPECT_EQ(terminal.unread(), "");
}

// Stopped during the pause (Ctrl-Z), then continued in the background (bg): the program
// leaves the terminal to the shell, shows nothing and stops again, until it is in front
// (fg), where it pauses as before.
TEST(Pause, ContinuedInTheBackgroundItWaitsToBeInFront) {
  Terminal terminal;
  TempFile out, err;
  const termios before = terminal.modes();
  JobShell shell(terminal, out.fd(), err.fd());
  terminal.type(board);
  ASSERT_NE(terminal.screen_until(prompt).find(prompt), std::string::npos);
  ASSERT_TRUE(comes_to_wait_for_a_key(shell.job(), terminal));

  kill(shell.job(), SIGTSTP);
  ASSERT_TRUE(comes_to_a_stop(shell.job()));
  EXPECT_TRUE(same_modes(before, terminal.modes()));
  shell.to_back();
  kill(shell.job(), SIGCONT);
  EXPECT_TRUE(comes_to_a_stop(shell.job())) << "stopped again, by the terminal";
  const std::string screen = terminal.screen_now();
  EXPECT_EQ(screen.find(prompt), screen.rfind(prompt)) << "a prompt from behind: " << screen;
  EXPECT_TRUE(same_modes(before, terminal.modes()));

  shell.to_front();
  kill(shell.job(), SIGCONT);
  const std::string in_front = terminal.screen_until(prompt, 2);
  EXPECT_NE(in_front.find(prompt), in_front.rfind(prompt)) << "the prompt again: " << in_front;
  EXPECT_TRUE(comes_to_wait_for_a_key(shell.job(), terminal));
  terminal.type("Q");
  EXPECT_EQ(shell.end(), 0);
  EXPECT_TRUE(same_modes(before, terminal.modes()));
}

// The same with the terminal's stops ignored: continued behind, the program still leaves the
// terminal alone, and reading it from there fails (EIO), which ends the pause. What was typed
// stays for the shell.
TEST(Pause, ContinuedInTheBackgroundUnstoppableItLeavesTheTerminalAlone) {
  Terminal terminal;
  TempFile out, err;
  JobShell shell(terminal, out.fd(), err.fd(), true);
  terminal.type(board);
  ASSERT_NE(terminal.screen_until(prompt).find(prompt), std::string::npos);
  ASSERT_TRUE(comes_to_wait_for_a_key(shell.job(), terminal));

  kill(shell.job(), SIGTSTP);
  ASSERT_TRUE(comes_to_a_stop(shell.job()));
  // The shell in front sets the modes its line editor wants; they are its own from then on.
  shell.to_back();
  termios shell_modes = terminal.modes();
  shell_modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  ASSERT_EQ(tcsetattr(terminal.fd(), TCSANOW, &shell_modes), 0);
  const std::string shown = terminal.screen_now();
  kill(shell.job(), SIGCONT);
  EXPECT_TRUE(comes_to_sleep(shell.job(), terminal)) << "stopped from behind";
  // Stopped and continued again from behind, it still keeps off the terminal.
  kill(shell.job(), SIGTSTP);
  EXPECT_TRUE(comes_to_a_stop(shell.job()));
  kill(shell.job(), SIGCONT);
  EXPECT_TRUE(comes_to_sleep(shell.job(), terminal)) << "stopped from behind";
  terminal.type("ls\n");
  EXPECT_EQ(shell.end(), 0);
  EXPECT_TRUE(same_modes(shell_modes, terminal.modes()));
  EXPECT_EQ(terminal.unread(), "ls\n");
  EXPECT_EQ(terminal.screen_now(), shown) << "shown from behind";
}

// The terminal goes away during the pause: its window closed, or hung up. Reads then find
// its end, and the pause ends with the run's own status.
// So it does in the middle of a paste.
TEST(Pause, EndsWhenTheTerminalGoesAway) {
  for (const bool hung_up : {false, true}) {
    for (const std::string& typed : {std::string(), paste_start + "abc"}) {
      SCOPED_TRACE(std::string(hung_up ? "hung up" : "window closed") +
                   (typed.empty() ? "" : " in a paste"));
      Terminal terminal;
      TempFile out, err;
      const pid_t child = spawn("meanboard", terminal.fd(), out.fd(), err.fd());
      terminal.type(board);
      ASSERT_NE(terminal.screen_until(prompt).find(prompt), std::string::npos);
      ASSERT_TRUE(comes_to_wait_for_a_key(child, terminal));
      terminal.type(typed);
      ASSERT_TRUE(comes_to_wait_for_a_key(child, terminal));
      if (hung_up) {
        if (ioctl(terminal.fd(), TIOCVHANGUP) != 0) GTEST_SKIP() << "cannot hang up a terminal";
      } else {
        terminal.close_window();
      }
      EXPECT_EQ(finish(child), 0);
    }
  }
}

// The program as another user starts it: one who cannot open the terminal by its name, as
// after su. A copy of the program, where that user can run it.
class AnotherUser {
 public:
  static constexpr uid_t nobody = 65534;

  AnotherUser() {
    std::string folder = std::filesystem::temp_directory_path() / "console-user-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) throw std::runtime_error("no folder");
    folder_ = folder;
    std::filesystem::permissions(
        folder_, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                     std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                     std::filesystem::perms::others_exec);
    program_ = folder_ / "meanboard";
    std::filesystem::copy_file(testing_support::program_path("meanboard"), program_);
  }
  ~AnotherUser() { std::filesystem::remove_all(folder_); }
  AnotherUser(const AnotherUser&) = delete;
  AnotherUser& operator=(const AnotherUser&) = delete;

  std::string program() const { return program_; }
  // In the child, last before exec.
  static void become() {
    setgroups(0, nullptr);
    (void)!setgid(nobody);
    (void)!setuid(nobody);
  }

 private:
  std::filesystem::path folder_;
  std::filesystem::path program_;
};

struct UserCase {
  std::string name;
  friend void PrintTo(const UserCase& c, std::ostream* os) { *os << c.name; }
  bool read_only;    // standard input open for reading only
  bool controlling;  // the terminal is the program's controlling terminal
  bool pauses;       // else: no terminal to show the prompt on, and no pause
};

class PauseAsAnotherUserTest : public testing::TestWithParam<UserCase> {};

// Whichever way the terminal can be written, the prompt goes there and the pause waits: the
// controlling terminal (/dev/tty), or standard input itself. With neither, the program ends
// at once, and what was typed ahead stays for the shell.
TEST_P(PauseAsAnotherUserTest, PromptsWhereverTheTerminalCanBeWritten) {
  const UserCase& c = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "only root can start a program as another user";
  Terminal terminal;
  struct stat terminal_file {};
  ASSERT_EQ(stat(terminal.path().c_str(), &terminal_file), 0);
  if ((terminal_file.st_mode & S_IWOTH) != 0) GTEST_SKIP() << "a terminal anyone may write";
  const AnotherUser user;
  TempFile out, err;
  const termios before = terminal.modes();
  const std::string path = terminal.path();
  const pid_t child = testing_support::spawn_prepared(user.program(), [&] {
    setsid();
    const int tty = open(path.c_str(), (c.read_only ? O_RDONLY : O_RDWR) | O_NOCTTY);
    if (c.controlling) ioctl(tty, TIOCSCTTY, 0);
    dup2(tty, 0);
    close(tty);
    dup2(out.fd(), 1);
    dup2(err.fd(), 2);
    setenv("TERM", "dumb", 1);
    testing_support::write_counts_elsewhere();
    AnotherUser::become();
  });
  const std::string ahead = "typed ahead\n";
  terminal.type(board + ahead);
  if (!c.pauses) {
    EXPECT_EQ(ends_without_a_key(child, terminal), 0);
    EXPECT_EQ(terminal.screen_now().find(prompt), std::string::npos);
    EXPECT_EQ(terminal.unread(), ahead);
    EXPECT_TRUE(same_modes(before, terminal.modes()));
    return;
  }
  ASSERT_NE(terminal.screen_until(prompt).find(prompt), std::string::npos);
  EXPECT_TRUE(comes_to_wait_for_a_key(child, terminal));
  terminal.type("Q");
  EXPECT_EQ(finish(child), 0);
  EXPECT_EQ(read_all(err.fd()), "");
  EXPECT_EQ(from_last_prompt(terminal.screen_now()), prompt + "\r\n");
  EXPECT_TRUE(same_modes(before, terminal.modes()));
}

INSTANTIATE_TEST_SUITE_P(
    Pause, PauseAsAnotherUserTest,
    testing::Values(UserCase{"read_only_controlling_terminal", true, true, true},
                    UserCase{"read_write_input_not_controlling", false, false, true},
                    UserCase{"read_only_input_not_controlling", true, false, false}),
    CaseName{});

TEST(Pause, ReturnsAtOnceWhenInputIsNotATerminal) {
  TempFile out, err;
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  const std::string input = "1 2 3 4 x";
  ASSERT_EQ(write(pipe_ends[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  close(pipe_ends[1]);
  const pid_t child = spawn("meanboard", pipe_ends[0], out.fd(), err.fd());
  close(pipe_ends[0]);
  EXPECT_EQ(finish(child), 1);
  EXPECT_EQ(read_all(out.fd()), "");
  EXPECT_EQ(read_all(err.fd()), "meanboard: line 1: expected a whole number, found \"x\"\n");
}

}  // namespace
