#!/usr/bin/env bash
# NUVIR in an 80 x 25 tmux terminal: start-up, main menu, help pages, F2, the drives with an
# output drive that has no diskette, the utility (not ready, F4, F3, copy, delete), exit; and
# the stop notice left on the restored terminal when a help file is missing.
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
wait_row 25 "        Drive specifications        NUVIR : C    INPUT : C    OUTPUT : C"
expect_row 6 "                                    MAIN MENU"
expect_row 9 "                       (1) Enter or modify input data"
expect_row 14 "                       (X) Exit NUVIR"
expect_row 18 "                     Please select option and press ENTER:"
expect_row 21 ""

# A refused answer redraws the menu.
keys 4
wait_row 18 "                     Please select option and press ENTER: 4"
keys Enter
wait_row 18 "                     Please select option and press ENTER:"
expect_row 6 "                                    MAIN MENU"

# Help: the first page, the next one, F2 back to the main menu.
keys h Enter
wait_for "HOW TO USE NUVIR"
wait_row 25 "F2 - Main Menu            Press any key to continue"
expect_row 1 "                               HOW TO USE NUVIR"
first_page="$(row 3)"
keys Space
wait_row_change 3 "$first_page"
expect_row 1 "                               HOW TO USE NUVIR"
keys F2
wait_for "MAIN MENU"

# Drives: the output drive becomes D, a drive without a diskette (its folder is missing).
drive_c="$work/machine/C"
rm -rf "$work/machine/D"
keys d Enter
wait_for "On what disk drive is NUVIR?"
keys Enter
wait_for "On what disk drive would you like your input data?"
keys Enter
wait_for "On what disk drive would you like your output?"
keys d Enter
wait_for "Are these the correct disk drives (yes or no)?"
wait_row 12 "                                  OUTPUT : D"
keys y Enter
wait_row 25 "        Drive specifications        NUVIR : C    INPUT : C    OUTPUT : D"
[ "$(od -An -c "$drive_c/parm.res" | tr -s ' ')" = " C C D \r \n" ] || fail "parm.res is not CCD"

# Utility, print from the output drive: not ready at the name prompt and in the F4 listing.
keys 3 Enter
wait_for "UTILITY MENU"
keys 1 Enter
wait_for "Will you print an input or output data file?"
expect_row 9 "                 Will you print an input or output data file?"
keys 2 Enter
wait_for "To print your last output, type LAST.OUTPUT"
keys CHILD1.DAT Enter
wait_row 12 "Make sure disk is inserted properly & drive door is closed."
keys F4 Enter
wait_for "These are the files on drive D"
wait_row 11 "Make sure disk is inserted properly & drive door is closed."
wait_row 25 "                      ***  Press any key to continue  ***"
keys Space
wait_for "What is the name of the data set you wish to print?"

# F3 to the utility menu; copy a data set of the input drive, then delete the copy.
keys F3 Enter
wait_for "UTILITY MENU"
keys 3 Enter
wait_for "Will you copy an input or output data file?"
keys 1 Enter
wait_for "What is the name of the data set you wish to copy?"
keys CHILD1.DAT Enter
wait_for "In what data set would you like to save the copy of CHILD1.DAT?"
keys COPY1.DAT Enter
wait_for "UTILITY MENU"
cmp -s "$drive_c/COPY1.DAT" "$drive_c/CHILD1.DAT" || fail "COPY1.DAT is not CHILD1.DAT"
keys 4 Enter
wait_for "Will you delete an input or output data file?"
expect_row 9 "                Will you delete an input or output data file?"
keys 1 Enter
wait_for "What is the name of the data set you wish to delete?"
keys COPY1.DAT Enter
wait_row 8 "            Are you sure you want to delete COPY1.DAT from drive C"
keys y Enter
wait_for "UTILITY MENU"
[ ! -e "$drive_c/COPY1.DAT" ] || fail "COPY1.DAT was not deleted"
keys F2 Enter
wait_for "MAIN MENU"

# Exit.
keys x Enter
wait_for "exit status 0"

# A missing general help file: the stop notice stays on the restored terminal.
new_terminal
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
