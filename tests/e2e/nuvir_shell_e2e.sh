#!/usr/bin/env bash
# NUVIR in an 80 x 25 tmux terminal: start-up, main menu, help pages, F2, exit; and the stop
# notice left on the restored terminal when a help file is missing.
#   nuvir_shell_e2e.sh <source-folder> <build-folder> <NUVIR program>
set -euo pipefail
source_dir="$1"
build_dir="$2"
nuvir="$3"

source "$source_dir/tests/e2e/tmux_helpers.sh" nuvir-e2e

"$source_dir/scripts/install" "$work/machine" "$build_dir" 2>/dev/null

# Start-up: both welcome screens, then the main menu without a drive notice.
start_nuvir "$work/machine" "$nuvir"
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
start_nuvir "$work/machine" "$nuvir"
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
