#!/usr/bin/env bash
# NUVIR in an 80 x 25 tmux terminal, as a new user runs the engine: main menu 2, the sample
# data set CHILD1.DAT, the run, the report in the viewer scrolled to its right half, F3,
# saved on disk. The saved file must be the engine's OUTPUT.RES byte for byte, and that
# report the one zelk writes when started by hand on the same data set.
#   run_view_save_e2e.sh <source-folder> <build-folder> <NUVIR program> <zelk program>
set -euo pipefail
source_dir="$1"
build_dir="$2"
nuvir="$3"
zelk="$4"

source "$source_dir/tests/e2e/tmux_helpers.sh" nuvir-e2e-run

# Columns from..to of a line of a CR LF file, as the screen shows them.
columns() {
  sed -n "${2}p" "$1" | tr -d '\r' | cut -c"$3"-"$4" | sed 's/ *$//'
}

install_machine "$source_dir" "$build_dir"
start_nuvir "$machine" "$nuvir"
to_main_menu

# Run NUVIR on the sample data set.
keys 2 Enter
wait_for "What is the name of your input data file? ===>"
wait_row 25 "F2 <ENT> - Main Menu    F4 <ENT> - List Files on Drive C"
keys CHILD1.DAT Enter
wait_for "Where would you like your output?"
report="$drive_c/output.res"
grep -q "INPUT DATA FOR SAMPLE 1" "$report" || fail "the engine did not write its report"
[ "$(cat "$drive_c/mortrun.bat")" = $'C:zelk\r' ] || fail "mortrun.bat: $(cat -v "$drive_c/mortrun.bat")"
cmp -s "$drive_c/input.res" "$drive_c/CHILD1.DAT" || fail "input.res is not the data set"

# The same report as zelk writes when started by hand.
by_hand="$work/by-hand"
mkdir "$by_hand"
cp "$drive_c"/TAB[1-3][1-9] "$by_hand/"
cp "$drive_c/CHILD1.DAT" "$by_hand/INPUT.RES"
(cd "$by_hand" && "$zelk" >/dev/null)
cmp -s "$by_hand/OUTPUT.RES" "$report" || fail "the report differs from zelk run by hand"

# The viewer: the report from its second column, then its right half.
keys 2 Enter
wait_for "Use cursors to scroll"
wait_row 25 "F2 - Main Menu   F3 - Utility Menu   Use cursors to scroll ===> PAGE"
for n in 1 2 3 19 20 23; do
  wait_row "$n" "$(columns "$report" "$n" 2 81)"
done
keys Right
wait_row 2 "$(columns "$report" 2 54 133)"
for n in 1 3 20 21 22 23; do
  wait_row "$n" "$(columns "$report" "$n" 54 133)"
done
keys Right  # already at the right edge: a beep, nothing moves
keys Down   # a page down shows the same columns further on
wait_row 2 "$(columns "$report" 25 54 133)"
keys Up
wait_row 2 "$(columns "$report" 2 54 133)"

# F3 leads back to the output-destination menu; save the report on disk.
keys F3
wait_for "Where would you like your output?"
keys 3 Enter
wait_for "Where would you like to save your output?"
wait_row 25 "F2 <ENT> - Main Menu  F3 <ENT> - Utility Menu   F4 <ENT> - List Files on Drive C"
keys CHILD1.OUT Enter
for _ in $(seq 1 100); do
  [ -e "$drive_c/CHILD1.OUT" ] && screen | grep -qF "Where would you like your output?" && break
  sleep 0.1
done
[ -e "$drive_c/CHILD1.OUT" ] || fail "CHILD1.OUT was not saved"
wait_for "Where would you like your output?"
cmp "$drive_c/CHILD1.OUT" "$report" || fail "the saved report differs from OUTPUT.RES"

# Leave: F2 to the main menu, then exit.
keys F2 Enter
wait_for "MAIN MENU"
keys x Enter
wait_for "Thank you for using NUVIR"
wait_for "exit status 0"
echo "PASS"
