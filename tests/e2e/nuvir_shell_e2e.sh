#!/usr/bin/env bash
# NUVIR in an 80 x 25 tmux terminal: start-up, main menu, help pages, F2, exit; and the stop
# notice left on the restored terminal when a help file is missing.
#   nuvir_shell_e2e.sh <source-folder> <build-folder> <NUVIR program>
set -euo pipefail
source_dir="$1"
build_dir="$2"
nuvir="$3"

work="$(mktemp -d "${TMPDIR:-/tmp}/nuvir-e2e.XXXXXX")"
socket="nuvir-e2e-$$-$RANDOM"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  screen >&2 || true
  exit 1
}

screen() { tmux -L "$socket" capture-pane -p -t nuvir; }
row() { screen | sed -n "${1}p"; }
keys() { tmux -L "$socket" send-keys -t nuvir "$@"; }

# Waits until the screen shows the text.
wait_for() {
  local text="$1"
  for _ in $(seq 1 100); do
    if screen | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
  done
  fail "waited for: $text"
}

expect_row() {
  local n="$1" expected="$2" actual
  actual="$(row "$n")"
  [ "$actual" = "$expected" ] || fail "row $n: expected '$expected', got '$actual'"
}

start() {
  tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -s nuvir \
    "cd '$1' && '$nuvir'; echo \"exit status \$?\"; sleep 60"
  tmux -L "$socket" set-option -t nuvir status off >/dev/null
}

"$source_dir/scripts/install" "$work/machine" "$build_dir" 2>/dev/null

# Start-up: both welcome screens, then the main menu without a drive notice.
start "$work/machine"
wait_for "W E L C O M E   T O   N U V I R"
expect_row 5 "                        W E L C O M E   T O   N U V I R"
wait_for "Press any key to continue"
expect_row 1 "       --------------------------     NUVIR     --------------------------"
expect_row 6 "                                  Version 1.0"
expect_row 24 "                           Press any key to continue"
keys Space
wait_for "MAIN MENU"
expect_row 6 "                                    MAIN MENU"
expect_row 9 "                       (1) Enter or modify input data"
expect_row 14 "                       (X) Exit NUVIR"
expect_row 18 "                     Please select option and press ENTER:"
expect_row 21 ""
expect_row 25 "        Drive specifications        NUVIR : C    INPUT : C    OUTPUT : C"

# A refused answer redraws the menu.
keys 4 Enter
sleep 0.3
wait_for "MAIN MENU"
expect_row 18 "                     Please select option and press ENTER:"

# Help: the first page, the next one, F2 back to the main menu.
keys h Enter
wait_for "HOW TO USE NUVIR"
expect_row 1 "                               HOW TO USE NUVIR"
expect_row 25 "F2 - Main Menu            Press any key to continue"
first_page="$(row 3)"
keys Space
sleep 0.3
wait_for "HOW TO USE NUVIR"
[ "$(row 3)" != "$first_page" ] || fail "the second help page did not show"
keys F2
wait_for "MAIN MENU"

# Exit.
keys x Enter
wait_for "exit status 0"

# A missing general help file: the stop notice stays on the restored terminal.
tmux -L "$socket" kill-server
rm "$work/machine/C/mini-hlp.res"
start "$work/machine"
wait_for "Press any key to continue"
keys Space
wait_for "MAIN MENU"
keys H Enter
wait_for "exit status 1"
screen | grep -qxF "An error has occured in line : 5010  of the program." ||
  fail "no stop notice"
screen | grep -qxF "Look up this error code in the C++ programming language manual: 53." ||
  fail "no failure number"

echo "e2e: NUVIR shell passed"
