#pragma once

#include <string>
#include <string_view>

namespace console {

// Texts from outside (file names, command-line arguments, words of the input) shown in a
// message, each so that the message stays one line in any locale: a character of valid UTF-8
// that a terminal shows is shown as it is, and every other byte is escaped.

// A file name as the GNU tools quote one in a UTF-8 locale: bare when a shell would take it
// as it is (`marks.txt`), else in single quotes (`'my marks'`, `''`), or in double quotes
// when it holds a single quote and nothing a shell treats inside them (`"it's"`); a byte
// that cannot be shown is written as the shell's $'\ooo' (`'a'$'\n''b'`).
std::string quoted_name(std::string_view name);

// A command-line argument in single quotes, a byte that cannot be shown escaped as in C
// (`'a\nb'`, `'\377'`).
std::string quoted_argument(std::string_view argument);

// A word of the input in double quotes, `"` and `\` escaped with a backslash and a byte that
// cannot be shown as \xNN; `more` adds "..." for the rest of a word cut short, and drops a
// character the cut split.
std::string quoted_word(std::string_view word, bool more);

}  // namespace console
