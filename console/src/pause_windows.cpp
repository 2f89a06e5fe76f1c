// The closing pause on Windows, with the console's own functions rather than the command
// interpreter: its prompt would go to standard output, into a redirected result, and it
// would start a second process.

#include <windows.h>

#include <string_view>

#include "keys.hpp"
#include "pause.hpp"

namespace console {

namespace {

// The command interpreter's own prompt, to the letter.
constexpr std::string_view prompt = "Press any key to continue . . . ";

// What the interrupt's handler uses: set before it is installed.
HANDLE keys = INVALID_HANDLE_VALUE;
HANDLE screen = INVALID_HANDLE_VALUE;
DWORD saved_mode = 0;
DWORD saved_screen_mode = 0;
bool bracketed_paste = false;
volatile LONG prompt_up = 0;

void show(std::string_view text) {
  DWORD written = 0;
  (void)WriteConsoleA(screen, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// The end of the pause: the console's modes as they were, and the prompt's line ended.
void take_down_prompt() {
  if (InterlockedExchange(&prompt_up, 0) == 0) return;
  if (bracketed_paste) show(paste_off);
  (void)SetConsoleMode(keys, saved_mode);
  (void)SetConsoleMode(screen, saved_screen_mode);
  show("\r\n");
}

// The end an interrupt gives: the console as it was, then the status Windows gives a program
// its console interrupts, whatever the console's own handler gives (wine's gives 0).
[[noreturn]] void interrupted() {
  take_down_prompt();
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

// The console's interrupt (Ctrl-C, Ctrl-Break), or its window closed: the console as it was
// first.
BOOL WINAPI on_console_event(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) interrupted();
  take_down_prompt();
  return FALSE;
}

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

// The console's key presses as the bytes a terminal sends: each key's character in UTF-8, and
// a key of no character, as a function key where the console does not spell keys as a
// terminal does, as a byte that is a key of its own. Ctrl-C comes as a key only where the
// console did not take it as its interrupt; it ends the program as that interrupt would.
class ConsoleKeys final : public KeyInput {
 public:
  int next(int wait_ms) override {
    if (at_ < size_) return bytes_[at_++];
    for (;;) {
      const DWORD wait = wait_ms < 0 ? INFINITE : static_cast<DWORD>(wait_ms);
      if (WaitForSingleObject(keys, wait) != WAIT_OBJECT_0) return -1;
      INPUT_RECORD record{};
      DWORD got = 0;
      if (!ReadConsoleInputW(keys, &record, 1, &got)) return -1;
      if (got != 1 || !is_key_press(record)) continue;
      const auto unit = static_cast<unsigned>(record.Event.KeyEvent.uChar.UnicodeChar);
      if (unit == 3 && (saved_mode & ENABLE_PROCESSED_INPUT) != 0) interrupted();
      if (unit >= 0xd800 && unit < 0xdc00) {
        high_ = unit;
        continue;
      }
      unsigned point = unit;
      if (unit >= 0xdc00 && unit < 0xe000) {
        point = high_ != 0 ? 0x10000 + ((high_ - 0xd800) << 10) + (unit - 0xdc00) : 0;
      }
      high_ = 0;
      spell(point);
      return bytes_[at_++];
    }
  }

 private:
  void spell(unsigned point) {
    at_ = 0;
    const auto byte = [](unsigned value) { return static_cast<int>(value & 0xff); };
    if (point < 0x80) {
      bytes_[0] = byte(point), size_ = 1;
    } else if (point < 0x800) {
      bytes_[0] = byte(0xc0 | point >> 6), bytes_[1] = byte(0x80 | (point & 0x3f)), size_ = 2;
    } else if (point < 0x10000) {
      bytes_[0] = byte(0xe0 | point >> 12), bytes_[1] = byte(0x80 | ((point >> 6) & 0x3f));
      bytes_[2] = byte(0x80 | (point & 0x3f)), size_ = 3;
    } else {
      bytes_[0] = byte(0xf0 | point >> 18), bytes_[1] = byte(0x80 | ((point >> 12) & 0x3f));
      bytes_[2] = byte(0x80 | ((point >> 6) & 0x3f)), bytes_[3] = byte(0x80 | (point & 0x3f));
      size_ = 4;
    }
  }

  int bytes_[4] = {};
  int size_ = 0;
  int at_ = 0;
  unsigned high_ = 0;  // the first half of a character beyond the basic plane
};

}  // namespace

void closing_pause(bool on_new_line) {
  keys = GetStdHandle(STD_INPUT_HANDLE);
  if (keys == INVALID_HANDLE_VALUE || !GetConsoleMode(keys, &saved_mode)) return;
  screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
  if (screen == INVALID_HANDLE_VALUE) return;
  (void)GetConsoleMode(screen, &saved_screen_mode);
  // Only a key pressed after the prompt appeared counts, one pressed the moment it appears
  // too: what was typed before is discarded first. A console that spells keys as a terminal
  // does, and shows what a terminal shows, is asked for bracketed paste, as Windows Terminal
  // offers it.
  (void)FlushConsoleInputBuffer(keys);
  const DWORD pause_mode = saved_mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT);
  bracketed_paste =
      SetConsoleMode(screen, saved_screen_mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) &&
      SetConsoleMode(keys, pause_mode | ENABLE_VIRTUAL_TERMINAL_INPUT);
  if (!bracketed_paste) {
    (void)SetConsoleMode(screen, saved_screen_mode);
    (void)SetConsoleMode(keys, pause_mode);
  }
  prompt_up = 1;
  (void)SetConsoleCtrlHandler(on_console_event, TRUE);
  if (on_new_line) show("\r\n");
  if (bracketed_paste) show(paste_on);
  show(prompt);
  ConsoleKeys console_keys;
  read_key(console_keys);
  take_down_prompt();
  (void)SetConsoleCtrlHandler(on_console_event, FALSE);
  CloseHandle(screen);
}

}  // namespace console
