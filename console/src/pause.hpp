#pragma once

namespace console {

// The closing step of every run. When standard input is an interactive terminal that the
// program may use, it shows "Press any key to continue . . ." there and waits for one key
// pressed after the prompt appeared, leaving the terminal as it was, also when a signal ends
// or stops the program meanwhile; otherwise it returns at once. `on_new_line`: the prompt
// starts on a line of its own, as output left inside a line on that terminal needs.
void closing_pause(bool on_new_line);

}  // namespace console
