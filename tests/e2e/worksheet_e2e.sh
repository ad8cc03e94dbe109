#!/usr/bin/env bash
# NUVIR in an 80 x 25 tmux terminal, as a new user enters a census table: main menu 1, a new
# data set, the title and header on page 1, the figures on page 2, F9; then the run, and the
# engine's input report in the viewer showing the figures as typed.
#   worksheet_e2e.sh <source-folder> <build-folder> <NUVIR program>
set -euo pipefail
source_dir="$1"
build_dir="$2"
nuvir="$3"

source "$source_dir/tests/e2e/tmux_helpers.sh" nuvir-e2e-worksheet

install_machine "$source_dir" "$build_dir"
start_nuvir "$machine" "$nuvir"
to_main_menu

keys 1 Enter
wait_for "Which data set do you wish to edit?"
keys KENYA79.DAT Enter
wait_for "NUVIR WORKSHEET  -  TITLE AND HEADER"
wait_row 25 "F1 - Help    F2 - Main Menu    F5 - Copy    F9 - Run    F10 - Save  (PgUp/PgDn)"

# Page 1: title, month, year, sex, mean age at maternity, data type.
keys "Kenya census 1979" Tab 8 Tab 1979 Tab 3 Tab 26.5 Tab 1
wait_row 14 "     Data type of page 2 (code, see chart): [1 ]"
keys NPage
wait_for "DATA TYPE 1: NUMBERS OF CHILDREN"

# Page 2, one age group after another: women, children ever born, children surviving.
women=(1000 950 900 850 800 750 700)
born=(300 1500 2800 3500 3900 4000 4100)
surviving=(280 1380 2520 3080 3360 3400 3444)
for k in 0 1 2 3 4 5 6; do
  keys "${women[$k]}" Tab "${born[$k]}" Tab "${surviving[$k]}" Tab
done
wait_row 18 "|   45-49   |            700      |           4100      |           3444      |"

keys F9
wait_for "Where would you like your output?"

# The data set as saved: five records of 72 characters.
saved="$drive_c/KENYA79.DAT"
[ -e "$saved" ] || fail "KENYA79.DAT was not saved"
[ "$(wc -c < "$saved")" -eq 370 ] || fail "KENYA79.DAT has $(wc -c < "$saved") bytes, not 370"
expected_line() { printf '%-72s\r\n' "$1"; }
{
  expected_line "Kenya census 1979"
  expected_line " 8 1979 3  26.5 1"
  expected_line "       300      1500      2800      3500      3900      4000      4100"
  expected_line "       280      1380      2520      3080      3360      3400      3444"
  expected_line "      1000       950       900       850       800       750       700"
} > "$work/expected.dat"
cmp -s "$saved" "$work/expected.dat" || fail "KENYA79.DAT: $(cat -A "$saved")"

# The report in the viewer, from its second column: the input report repeats the figures.
keys 2 Enter
wait_for "Use cursors to scroll"
wait_row 2 "        INPUT DATA FOR Kenya census 1979"
wait_row 4 "        ENUMERATION DATE: AUG 1979"
ages=(15-19 20-24 25-29 30-34 35-39 40-44 45-49)
for k in 0 1 2 3 4 5 6; do
  wait_row $((12 + k)) "$(printf '          %s%15s%15s%15s' "${ages[$k]}" "${women[$k]}." \
    "${born[$k]}." "${surviving[$k]}.")"
done

keys F2
wait_for "MAIN MENU"

# Back in the worksheet, the default data set is the one just saved, and loads as typed.
keys 1 Enter
wait_for "(The default data set is KENYA79.DAT)"
keys Enter
wait_for "NUVIR WORKSHEET  -  TITLE AND HEADER"
wait_row 6 "   [Kenya census 1979                                                        ]"
keys F2
wait_for "MAIN MENU"
keys x Enter
wait_for "Thank you for using NUVIR"
wait_for "exit status 0"
echo "PASS"
