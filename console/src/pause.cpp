#include "pause.hpp"

#include <string_view>

#include "standard_streams.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#endif

namespace console {

#ifdef _WIN32

namespace {

// The command interpreter's own prompt, to the letter.
constexpr std::string_view prompt = "Press any key to continue . . . ";

// Whether the event is a key pressed down, other than a key that only changes others (Shift,
// Ctrl, Alt, the locks).
bool is_key_press(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) return false;
  switch (record.Event.KeyEvent.wVirtualKeyCode) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
      return false;
    default:
      return true;
  }
}

}  // namespace

// With the console's own functions rather than the command interpreter: its prompt would go
// to standard output, into a redirected result, and it would start a second process.
void closing_pause(bool on_new_line) {
  const HANDLE keys = GetStdHandle(STD_INPUT_HANDLE);
  DWORD saved_mode = 0;
  if (keys == INVALID_HANDLE_VALUE || !GetConsoleMode(keys, &saved_mode)) return;
  const HANDLE screen =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (screen == INVALID_HANDLE_VALUE) return;
  const auto show = [screen](std::string_view text) {
    DWORD written = 0;
    (void)WriteConsoleA(screen, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  };
  // Only a key pressed after the prompt appeared counts, one pressed the moment it appears
  // too: what was typed before is discarded first. Ctrl-C still ends the program.
  (void)FlushConsoleInputBuffer(keys);
  (void)SetConsoleMode(keys,
                       saved_mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
  if (on_new_line) show("\r\n");
  show(prompt);
  for (;;) {
    INPUT_RECORD record{};
    DWORD got = 0;
    if (!ReadConsoleInputW(keys, &record, 1, &got) || (got == 1 && is_key_press(record))) break;
  }
  (void)SetConsoleMode(keys, saved_mode);
  show("\r\n");
  CloseHandle(screen);
}

#else

namespace {

constexpr std::string_view prompt = "Press any key to continue . . .";

// How long the later bytes of one key may take: a terminal sends them together.
constexpr int key_follow_ms = 50;

// What the signal handlers use. Set before the handlers are installed and not changed while
// they are.
termios saved_modes{};
termios pause_modes{};
int screen = -1;  // the terminal, open for writing the prompt
// Whether the terminal is in the pause's mode, with the prompt shown: changed only with the
// handled signals blocked.
volatile sig_atomic_t prompt_up = 0;

// The terminal standard input comes from, opened for writing: by its name, else as the
// controlling terminal when it is that, else standard input itself when it is writable.
// -1 when none can be written: then no prompt can be shown, and the pause does not wait.
int open_screen() {
  if (const char* name = ::ttyname(0); name != nullptr) {
    const int fd = ::open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0 && same_terminal(fd, 0)) return fd;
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

// Sets the pause's mode, discarding what was typed before, then shows the prompt: only a key
// pressed after the prompt appeared counts, and one pressed the moment it appears is kept.
// Async-signal-safe, as all that handlers call.
bool show_prompt(std::string_view before) {
  if (::tcsetattr(0, TCSAFLUSH, &pause_modes) != 0) return false;
  prompt_up = 1;
  return write_all_to(screen, before) == 0 && write_all_to(screen, prompt) == 0;
}

// The terminal as it was, where the pause changed it.
void restore_terminal() {
  if (prompt_up == 0) return;
  prompt_up = 0;
  (void)::tcsetattr(0, TCSANOW, &saved_modes);
}

// The end of the pause: the terminal as it was, and the prompt's line ended.
void take_down_prompt() {
  if (prompt_up == 0) return;
  restore_terminal();
  (void)write_all_to(screen, "\n");
}

void set_default_action(int signal_number, struct sigaction* before = nullptr) {
  struct sigaction by_default {};
  by_default.sa_handler = SIG_DFL;
  (void)::sigaction(signal_number, &by_default, before);
}

// A signal that ends the program: the terminal as it was first, then the end it would have.
extern "C" void on_ending_signal(int signal_number) {
  take_down_prompt();
  set_default_action(signal_number);
  // Blocked while this handler runs, it is delivered as the handler returns.
  (void)::raise(signal_number);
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
  if (::sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) == 0) {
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
  // keeps what they replace.
  void install() {
    for (std::size_t i = 0; i < count_; ++i) {
      struct sigaction action {};
      action.sa_handler = handlers_[i].handle;
      action.sa_mask = signals_;
      action.sa_flags = SA_RESTART;
      (void)::sigaction(handlers_[i].signal_number, &action, &before_[i]);
      if (before_[i].sa_handler == SIG_IGN) {
        (void)::sigaction(handlers_[i].signal_number, &before_[i], nullptr);
      }
    }
  }

  void restore() const {
    for (std::size_t i = 0; i < count_; ++i)
      (void)::sigaction(handlers_[i].signal_number, &before_[i], nullptr);
  }

 private:
  static constexpr std::size_t most = 128;

  void add(int signal_number, void (*handle)(int)) {
    if (count_ == most) return;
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

// One byte from the terminal within `wait_ms` (-1: however long it takes), or -1 when none
// comes or the terminal is gone.
int read_byte(int wait_ms) {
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

// Reads one key and nothing after it: a byte, or every byte of a key that sends several. An
// arrow or function key sends a control sequence: ESC [, parameter bytes, a final byte (VT220
// and xterm: ESC [ 1 5 ~, ESC [ 1 ; 5 P), or ESC O and a letter (xterm's F1 to F4), or, on the
// Linux console, ESC [ [ and a letter (F1 to F5). A letter beyond ASCII sends two to four
// bytes of UTF-8. A byte that cannot go on a sequence ends it, and is the key's too.
void read_key() {
  const int first = read_byte(-1);
  if (first == 0x1b) {
    const int second = read_byte(key_follow_ms);
    if (second == '[' || second == 'O') {
      int next = read_byte(key_follow_ms);
      if (second == '[' && next == '[') {
        (void)read_byte(key_follow_ms);
      } else {
        while (next >= 0x20 && next <= 0x3f)
          next = read_byte(key_follow_ms);
      }
    }
  } else if (first >= 0xc0) {
    const int more = first >= 0xf0 ? 3 : first >= 0xe0 ? 2 : 1;
    for (int i = 0; i < more && read_byte(key_follow_ms) >= 0; ++i) {
    }
  }
}

}  // namespace

void closing_pause(bool on_new_line) {
  if (::isatty(0) == 0 || !in_foreground() || ::tcgetattr(0, &saved_modes) != 0) return;
  screen = open_screen();
  if (screen < 0) return;

  // One key, unechoed, without waiting for a line end; an interrupt key counts as a key too,
  // and so do Ctrl-S and Ctrl-Q, which would otherwise stop and restart the output.
  pause_modes = saved_modes;
  pause_modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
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
    read_key();
    (void)::sigprocmask(SIG_BLOCK, &handlers.signals(), nullptr);
  }
  take_down_prompt();
  handlers.restore();
  (void)::sigprocmask(SIG_SETMASK, &unblocked, nullptr);
  ::close(screen);
}

#endif

}  // namespace console
