// The closing pause on a POSIX terminal: its modes, its signals and the keys it sends.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cassert>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "keys.hpp"
#include "pause.hpp"
#include "standard_streams.hpp"
#include "system.hpp"

namespace console {

namespace {

constexpr std::string_view prompt = "Press any key to continue . . .";

// What the signal handlers use. Set before the handlers are installed and not changed while
// they are.
termios saved_modes{};
termios pause_modes{};
int screen = -1;               // the terminal, open for writing the prompt
bool bracketed_paste = false;  // the terminal is asked for it while the pause waits
// Whether the terminal is in the pause's mode, with the prompt shown: changed only with the
// handled signals blocked.
volatile sig_atomic_t prompt_up = 0;

// The terminal standard input comes from, opened for writing: by its name, else as the
// controlling terminal when it is that, else standard input itself when it is writable.
// -1 when none can be written: then no prompt can be shown, and the pause does not wait.
int open_screen() {
  if (const char* name = ::ttyname(0); name != nullptr) {
    const int fd = ::open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0 && system::same_terminal(fd, 0)) return fd;
    if (fd >= 0) ::close(fd);
  }
  if (::tcgetpgrp(0) != -1) {  // standard input is the controlling terminal
    const int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) return fd;
  }
  const int flags = ::fcntl(0, F_GETFL);
  if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY) return ::fcntl(0, F_DUPFD_CLOEXEC, 3);
  return -1;
}

// Whether the program may take the terminal: it is not the program's controlling terminal,
// or the program is in its foreground. A background job must leave it to the one in front.
bool in_foreground() {
  const pid_t foreground = ::tcgetpgrp(0);
  return foreground == -1 || foreground == ::getpgrp();
}

// Whether the terminal offers bracketed paste, as every terminal but a dumb one does; one
// that does not know the request ignores it, as it ignores every sequence it does not know.
bool offers_bracketed_paste() {
  const char* const term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

// Sets the pause's mode, discarding what was typed before, then shows the prompt: only a key
// pressed after the prompt appeared counts, and one pressed the moment it appears is kept.
// Async-signal-safe, as all that handlers call.
bool show_prompt(std::string_view before) {
  if (::tcsetattr(0, TCSAFLUSH, &pause_modes) != 0) return false;
  prompt_up = 1;
  return write_all_to(screen, before) == 0 &&
         (!bracketed_paste || write_all_to(screen, paste_on) == 0) &&
         write_all_to(screen, prompt) == 0;
}

// The terminal as it was, where the pause changed it.
void restore_terminal() {
  if (prompt_up == 0) return;
  prompt_up = 0;
  (void)::tcsetattr(0, TCSANOW, &saved_modes);
  if (bracketed_paste) (void)write_all_to(screen, paste_off);
}

// The end of the pause: the terminal as it was, and the prompt's line ended.
void take_down_prompt() {
  if (prompt_up == 0) return;
  restore_terminal();
  (void)write_all_to(screen, "\n");
}

// Signals 32 and 33, which the C library keeps for itself: its sigaction and raise refuse
// them, the system calls do not. Each at its default takes the handler of the ending signals
// as the kernel holds it, a record read and written whole, since its layout differs between
// processors; only where the handler sits is known: first, but on MIPS after the flags.
constexpr std::array<int, 2> library_signals = {32, 33};

struct KernelAction {
  alignas(std::max_align_t) std::array<unsigned char, 128> record;

  bool at_default() const {
#ifdef __mips__
    constexpr std::size_t handler_at = sizeof(void (*)(int));
#else
    constexpr std::size_t handler_at = 0;
#endif
    std::uintptr_t handler = 0;
    std::memcpy(&handler, record.data() + handler_at, sizeof handler);
    return handler == reinterpret_cast<std::uintptr_t>(SIG_DFL);
  }
};

// The size of the kernel's signal set: a word per 64 signals.
constexpr std::size_t kernel_set_size = _NSIG / (8 * sizeof(unsigned long)) * sizeof(unsigned long);

bool kernel_action(int signal_number, const KernelAction* action, KernelAction* before) {
  return ::syscall(SYS_rt_sigaction, signal_number, action, before, kernel_set_size) == 0;
}

// What signals 32 and 33 did before the pause, for their handler and for the end of it, and
// whether the pause handles them.
std::array<KernelAction, library_signals.size()> library_before{};
std::array<bool, library_signals.size()> library_handled{};

void set_default_action(int signal_number, struct sigaction* before = nullptr) {
  struct sigaction by_default {};
  by_default.sa_handler = SIG_DFL;
  if (::sigaction(signal_number, &by_default, before) == 0) return;
  for (std::size_t i = 0; i < library_signals.size(); ++i) {
    if (library_signals[i] == signal_number) {
      (void)kernel_action(signal_number, &library_before[i], nullptr);
    }
  }
}

#ifdef CONSOLE_COVERAGE
// Writes the counts of a run built to count what it runs.
extern "C" void __gcov_dump();  // NOLINT(bugprone-reserved-identifier)
#endif

// A signal that ends the program: the terminal as it was first, then the end it would have.
extern "C" void on_ending_signal(int signal_number) {
  take_down_prompt();
  set_default_action(signal_number);
  // Blocked while this handler runs, it is delivered as the handler returns.
  (void)::syscall(SYS_tgkill, ::getpid(), ::syscall(SYS_gettid), signal_number);
#ifdef CONSOLE_COVERAGE
  __gcov_dump();  // which ending by a signal would lose
#endif
}

// Continued after a stop: the pause's mode and the prompt again, on the same line. Continued
// behind another job (bg), the terminal is that job's: stopped again, as the terminal stops a
// job that would change it from behind, until continued in front (fg).
extern "C" void on_continue(int) {
  const int error = errno;
  if (in_foreground()) {
    (void)show_prompt("\r");
  } else {
    (void)::raise(SIGTTOU);
  }
  errno = error;
}

// A stop asked for: the terminal as it was while stopped.
extern "C" void on_stop(int) {
  const int error = errno;
  restore_terminal();
  struct sigaction ours {};
  set_default_action(SIGTSTP, &ours);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  (void)::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  (void)::raise(SIGTSTP);  // stopped here until continued; then it returns
  // cppcheck-suppress unreachableCode ; raise() returns once continued
  (void)::sigaction(SIGTSTP, &ours, nullptr);
  // Continued, on_continue runs once this returns. A program whose process group has no
  // shell to continue it is not stopped at all: it goes on waiting at once.
  sigset_t pending;
  (void)::sigpending(&pending);
  if (sigismember(&pending, SIGCONT) == 0) {
    (void)show_prompt("\r");
  }
  errno = error;
}

// Every signal whose default action ends the program, but SIGKILL, which cannot be caught:
// the standard ones, those of some systems, and the real-time ones.
constexpr std::array standard_ending_signals = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

struct Handler {
  int signal_number;
  void (*handle)(int);
};

// The handlers while the pause waits: the ending signals, the stop and the continue.
class Handlers {
 public:
  Handlers() {
    for (const int signal_number : standard_ending_signals)
      add(signal_number, on_ending_signal);
#ifdef SIGRTMIN
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
      add(signal_number, on_ending_signal);
#endif
    add(SIGTSTP, on_stop);
    add(SIGCONT, on_continue);
  }

  // The handled signals, each blocked while any handler runs.
  const sigset_t& signals() const {
    return signals_;
  }

  // Installs the handlers, except for a signal the program was started with ignored, and
  // keeps what they replace. Signals 32 and 33, where they are at their default, take the
  // handler of the first ending signal that has it.
  void install() {
    const int* handled = nullptr;
    for (std::size_t i = 0; i < count_; ++i) {
      struct sigaction action {};
      action.sa_handler = handlers_[i].handle;
      action.sa_mask = signals_;
      action.sa_flags = SA_RESTART;
      (void)::sigaction(handlers_[i].signal_number, &action, &before_[i]);
      if (before_[i].sa_handler == SIG_IGN) {
        (void)::sigaction(handlers_[i].signal_number, &before_[i], nullptr);
      } else if (handled == nullptr && handlers_[i].handle == on_ending_signal) {
        handled = &handlers_[i].signal_number;
      }
    }
    KernelAction ours{};
    const bool copied = handled != nullptr && kernel_action(*handled, nullptr, &ours);
    for (std::size_t i = 0; i < library_signals.size(); ++i) {
      library_handled[i] =
          copied && kernel_action(library_signals[i], nullptr, &library_before[i]) &&
          library_before[i].at_default() && kernel_action(library_signals[i], &ours, nullptr);
    }
  }

  void restore() const {
    for (std::size_t i = 0; i < count_; ++i)
      (void)::sigaction(handlers_[i].signal_number, &before_[i], nullptr);
    for (std::size_t i = 0; i < library_signals.size(); ++i) {
      if (library_handled[i]) (void)kernel_action(library_signals[i], &library_before[i], nullptr);
    }
  }

 private:
  static constexpr std::size_t most = 128;

  void add(int signal_number, void (*handle)(int)) {
    assert(count_ < most);  // a system has at most 64 signals
    handlers_[count_++] = {signal_number, handle};
    sigaddset(&signals_, signal_number);
  }

  std::array<Handler, most> handlers_{};
  std::array<struct sigaction, most> before_{};
  std::size_t count_ = 0;
  sigset_t signals_ = [] {
    sigset_t none;
    sigemptyset(&none);
    return none;
  }();
};

// The terminal's bytes, one at a time.
class TerminalKeys final : public KeyInput {
 public:
  int next(int wait_ms) override {
    for (;;) {
      pollfd ready{0, POLLIN, 0};
      const int events = ::poll(&ready, 1, wait_ms);
      if (events < 0 && errno == EINTR) continue;
      if (events <= 0) return -1;
      unsigned char byte = 0;
      const long got = ::read(0, &byte, 1);
      if (got == 1) return byte;
      if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
      return -1;
    }
  }
};

}  // namespace

void closing_pause(bool on_new_line) {
  if (::isatty(0) == 0 || !in_foreground() || ::tcgetattr(0, &saved_modes) != 0) return;
  screen = open_screen();
  if (screen < 0) return;
  bracketed_paste = offers_bracketed_paste();

  // One key, unechoed, without waiting for a line end; Ctrl-S and Ctrl-Q count as keys too,
  // where they would otherwise stop and restart the output. The terminal's signal keys keep
  // their meaning: Ctrl-C interrupts, Ctrl-\ quits and Ctrl-Z stops, as at a shell's read.
  pause_modes = saved_modes;
  pause_modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  pause_modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
  pause_modes.c_cc[VMIN] = 1;
  pause_modes.c_cc[VTIME] = 0;

  // The handled signals wait while the terminal changes mode; they are taken only while the
  // pause waits for the key.
  static Handlers handlers;
  sigset_t unblocked;
  (void)::sigprocmask(SIG_BLOCK, &handlers.signals(), &unblocked);
  handlers.install();

  if (show_prompt(on_new_line ? "\n" : "")) {
    (void)::sigprocmask(SIG_SETMASK, &unblocked, nullptr);
    TerminalKeys terminal_keys;
    read_key(terminal_keys);
    (void)::sigprocmask(SIG_BLOCK, &handlers.signals(), nullptr);
  }
  take_down_prompt();
  handlers.restore();
  (void)::sigprocmask(SIG_SETMASK, &unblocked, nullptr);
  ::close(screen);
}

}  // namespace console
