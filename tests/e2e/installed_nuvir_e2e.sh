#!/usr/bin/env bash
# The installed NUVIR in an 80 x 25 tmux terminal, started from an empty folder: the first
# start makes the user's machine folder in $XDG_DATA_HOME/nuvir and says where the drives
# are; a sample runs to the viewer; a data set typed on the worksheet is saved. The second
# start keeps that data set and parm.res, brings a spoilt program file back, and says
# nothing about the drives.
#   installed_nuvir_e2e.sh <source-folder> <build-folder>
set -euo pipefail
source_dir="$1"
build_dir="$2"

source "$source_dir/tests/e2e/tmux_helpers.sh" nuvir-e2e-installed

dest="$work/dest"
DESTDIR="$dest" cmake --install "$build_dir" --prefix /usr >/dev/null
nuvir="$dest/usr/bin/nuvir"
share="$dest/usr/share/nuvir"

empty="$work/empty"
mkdir "$empty"
export HOME="$work/home" XDG_DATA_HOME="$work/home/data"
mkdir -p "$HOME"
machine="$XDG_DATA_HOME/nuvir"
drive_c="$machine/C"

# Columns from..to of a line of a CR LF file, as the screen shows them.
columns() {
  sed -n "${2}p" "$1" | tr -d '\r' | cut -c"$3"-"$4" | sed 's/ *$//'
}

# First start: the machine folder is made before the welcome screens, and said once.
start_nuvir "$empty" "$nuvir"
wait_for "Press any key to continue"
wait_row 25 "Your drives A to D are the folders A to D in ~/data/nuvir"
for d in A B C D; do [ -d "$machine/$d" ] || fail "no drive $d in $machine"; done
[ "$(od -An -c "$drive_c/parm.res" | tr -s ' ')" = " C C C \r \n" ] || fail "parm.res is not CCC"
cmp -s "$dest/usr/bin/zelk" "$drive_c/zelk" || fail "drive C's zelk is not the installed one"
keys Space
wait_for "MAIN MENU"

# A sample to the viewer: the report is the engine's for CHILD1.DAT.
keys 2 Enter
wait_for "What is the name of your input data file? ===>"
keys CHILD1.DAT Enter
wait_for "Where would you like your output?"
cmp -s "$source_dir/engine/testdata/child1.res" "$drive_c/output.res" ||
  fail "the report differs from the engine's for CHILD1.DAT"
keys 2 Enter
wait_for "Use cursors to scroll"
for n in 1 2 3 20; do
  wait_row "$n" "$(columns "$drive_c/output.res" "$n" 2 81)"
done
keys F2 Enter
wait_for "MAIN MENU"

# A data set of one's own, typed and saved with F10.
keys 1 Enter
wait_for "Which data set do you wish to edit?"
keys MINE.DAT Enter
wait_for "NUVIR WORKSHEET  -  TITLE AND HEADER"
keys "My census 1990" Tab 3 Tab 1990 Tab 2 Tab 25.0 Tab 4
wait_row 14 "     Data type of page 2 (code, see chart): [4 ]"
keys F10
for _ in $(seq 1 100); do
  [ -e "$drive_c/MINE.DAT" ] && break
  sleep 0.1
done
[ -e "$drive_c/MINE.DAT" ] || fail "MINE.DAT was not saved"
head -n 1 "$drive_c/MINE.DAT" | grep -q "^My census 1990 " || fail "MINE.DAT: $(cat -A "$drive_c/MINE.DAT")"
keys F2
wait_for "MAIN MENU"
keys x Enter
wait_for "Thank you for using NUVIR"
wait_for "exit status 0"
new_terminal
[ -z "$(ls -A "$empty")" ] || fail "NUVIR wrote in the folder it was started from: $(ls -A "$empty")"

# Between the starts: the user's own drives, a spoilt program file, a changed sample.
cp "$drive_c/MINE.DAT" "$work/mine.saved"
printf 'CCA\r\n' > "$drive_c/parm.res"
printf 'spoilt\r\n' > "$drive_c/mini-hlp.res"
printf 'my own title\r\n' > "$drive_c/CHILD2.DAT"

# Second start: nothing to say about the drives; the data set is there as saved.
start_nuvir "$empty" "$nuvir"
wait_for "Press any key to continue"
expect_row 25 ""
cmp -s "$share/mini-hlp.res" "$drive_c/mini-hlp.res" || fail "mini-hlp.res was not refreshed"
cmp -s "$work/mine.saved" "$drive_c/MINE.DAT" || fail "MINE.DAT changed"
[ "$(cat "$drive_c/CHILD2.DAT")" = $'my own title\r' ] || fail "a changed sample was overwritten"
[ "$(cat "$drive_c/parm.res")" = $'CCA\r' ] || fail "parm.res was overwritten"
keys Space
wait_for "MAIN MENU"
wait_for "OUTPUT : A"
keys 1 Enter
wait_for "Which data set do you wish to edit?"
keys MINE.DAT Enter
wait_for "NUVIR WORKSHEET  -  TITLE AND HEADER"
wait_row 6 "   [My census 1990                                                           ]"
keys F2
wait_for "MAIN MENU"
keys x Enter
wait_for "exit status 0"
echo "PASS"
