#!/usr/bin/env bash
# NUVIR in an 80 x 25 tmux terminal, when zelk stops on a file it cannot read: a model life
# table is gone from drive C. The run shows zelk's message and no output-destination menu; a
# key leads back to the main menu, and with the table back the next run ends in the menu.
#   engine_failure_e2e.sh <source-folder> <build-folder> <NUVIR program>
set -euo pipefail
source_dir="$1"
build_dir="$2"
nuvir="$3"

source "$source_dir/tests/e2e/tmux_helpers.sh" nuvir-e2e-engine-failure

install_machine "$source_dir" "$build_dir"
mv "$drive_c/TAB31" "$work/TAB31"
start_nuvir "$machine" "$nuvir"
to_main_menu

keys 2 Enter
wait_for "What is the name of your input data file? ===>"
keys CHILD1.DAT Enter
wait_row 23 "                    Press any key to activate the Main Menu."
expect_row 9 "                              *****  ERROR  *****"
expect_row 12 "         The engine stopped before the report was complete. It said:"
expect_row 14 "         zelk: model life table file TAB31 is missing"
expect_row 19 "         There is no report to print, view or save. Put right what the"
screen | grep -qF "Where would you like your output?" && fail "the report was offered"
keys Space
wait_for "MAIN MENU"

mv "$work/TAB31" "$drive_c/TAB31"
keys 2 Enter
wait_for "What is the name of your input data file? ===>"
keys CHILD1.DAT Enter
wait_for "Where would you like your output?"
grep -q "INPUT DATA FOR SAMPLE 1" "$drive_c/output.res" || fail "the engine did not write its report"

keys F2 Enter
wait_for "MAIN MENU"
keys x Enter
wait_for "Thank you for using NUVIR"
wait_for "exit status 0"
echo "PASS"
