#!/usr/bin/env bash
# console_pause.sh WINE PROGRAMS EXAMPLES WORK
# The Windows pause in a real console: a program under wine in a tmux pane, its input typed
# there as a user types it. It shows the prompt, keys typed ahead of it do not end it, one
# key does, and the terminal is left as it was; with its output redirected, the prompt is on
# the screen and not in the file; after output that did not end its line, the prompt starts
# a line of its own; Ctrl-C interrupts it; with its output in a pipe, there is no pause.
set -euo pipefail
wine=$1 programs=$2 examples=$3 work=$4
prompt='Press any key to continue . . .'
rm -rf "$work"
mkdir -p "$work"

# A tmux server of its own for each run of the program.
runs=0
pane() { tmux -L "console-pause-$$-$runs" "$@"; }
trap 'pane kill-server 2>/dev/null || true' EXIT
screen() { pane capture-pane -p -t pause -S - | grep -v '^$' || true; }
fail() {
  printf 'FAIL: %s\n--- the screen:\n%s\n' "$*" "$(screen)"
  exit 1
}
# Waits until the screen shows `text`, as long as a slow machine may take.
await() { # text
  local tries
  for tries in $(seq 600); do
    screen | grep -F -- "$1" >/dev/null && return 0
    sleep 0.1
  done
  fail "the screen never showed: $1"
}

# Runs the program in a fresh pane, its output where `redirect` says, and types `input` and
# a few keys more.
start() { # program input [redirect]
  pane kill-server 2>/dev/null || true
  rm -f "$work/after"
  runs=$((runs + 1))
  pane new-session -d -s pause -x 120 -y 50 \
    "stty -g >'$work/before'; '$wine' '$programs/$1.exe' ${3-}; echo \"status \$?\";
     for i in \$(seq 100); do [ \"\$(stty -g)\" = \"\$(cat '$work/before')\" ] && break; sleep 0.1; done;
     stty -g >'$work/modes'; mv '$work/modes' '$work/after'; sleep 600"
  [ -n "$2" ] || return 0
  # Wine's console reads keys one by one, once it has set the terminal so: keys typed before
  # would be taken a line at a time, by the terminal.
  local terminal tries line
  terminal=$(pane display-message -p -t pause '#{pane_tty}')
  for tries in $(seq 600); do
    stty -F "$terminal" -a | grep -e '-icanon' >/dev/null && break
    sleep 0.1
  done
  # The input, then keys typed ahead: all at once, so that they are in the console's buffer
  # before the program has read its last line.
  local typed=''
  while IFS= read -r line; do
    typed+="$line"$'\r'
  done <<<"$2"
  pane send-keys -t pause -l -- "${typed}ahead"
}

# Once the prompt is shown, the program waits: the keys typed ahead were discarded.
waits() {
  await "$prompt"
  sleep 1
  ! screen | grep -F 'status' >/dev/null || fail "ended without a key pressed after the prompt"
}

# The terminal's modes are as they were, once wine, which sets them back as its console
# closes, has done so.
modes_as_they_were() {
  local tries
  for tries in $(seq 600); do
    [ ! -f "$work/after" ] || break
    sleep 0.1
  done
  cmp -s "$work/before" "$work/after" || fail "the terminal's modes changed"
}

# One key ends it, with status 0.
ends_on_one_key() {
  pane send-keys -t pause -l -- 'q'
  await 'status 0'
  modes_as_they_were
}

# On the console.
start meanboard "$(cat "$examples/meanboard.txt")"
waits
ends_on_one_key
screen | grep -F -- "$(head -n 1 "$examples/meanboard.expected")" >/dev/null ||
  fail "no result on the screen"

# Output redirected to a file: the result in it, exactly, and the prompt on the screen only.
start meanboard "$(cat "$examples/meanboard.txt")" ">'$work/out.txt'"
waits
ends_on_one_key
sed 's/$/\r/' "$examples/meanboard.expected" | cmp - "$work/out.txt" ||
  fail "the file holds other than the result"

# A result that does not end its line: the prompt on a line of its own.
start admitlist "0 5"
waits
screen | grep -x 'None\.' >/dev/null || fail "the prompt does not start a line of its own"
ends_on_one_key
# Ctrl-C ends it as the console's interrupt ends a program: the status Windows gives,
# STATUS_CONTROL_C_EXIT, of which a Unix shell sees the last byte (0x3a).
start meanboard "$(cat "$examples/meanboard.txt")"
waits
pane send-keys -t pause C-c
await 'status 58'
modes_as_they_were

# Output into a pipe, whose reader may use the console: no prompt and no pause.
start meanboard "" "'$examples/meanboard.txt' | cat"
await 'status 0'
! screen | grep -F -- "$prompt" >/dev/null || fail "a prompt with the output in a pipe"
modes_as_they_were
echo "The pause waits in the console for one key"
