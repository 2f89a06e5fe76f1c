#pragma once

#include <string_view>

namespace console {

// Where the pause reads keys from: the terminal's bytes, or the console's characters as UTF-8.
class KeyInput {
 public:
  // The next byte within `wait_ms` milliseconds (-1: however long it takes), or -1 when none
  // comes or the input is gone.
  virtual int next(int wait_ms) = 0;

 protected:
  ~KeyInput() = default;
};

// Bracketed paste, as xterm and the terminals after it offer it: while it is on, a paste
// comes between two marks.
constexpr std::string_view paste_on = "\x1b[?2004h";
constexpr std::string_view paste_off = "\x1b[?2004l";

// Reads one key and nothing after it: a byte, or every byte of a key that sends several. An
// arrow or function key sends a control sequence: ESC [, parameter bytes, a final byte (VT220
// and xterm: ESC [ 1 5 ~, ESC [ 1 ; 5 P), or ESC O and a letter (xterm's F1 to F4), or, on the
// Linux console, ESC [ [ and a letter (F1 to F5). A letter beyond ASCII sends two to four
// bytes of UTF-8. A byte that cannot go on a sequence ends it, and is the key's too. A
// bracketed paste, ESC [ 2 0 0 ~ up to ESC [ 2 0 1 ~, is one key, whatever it holds.
void read_key(KeyInput& input);

}  // namespace console
