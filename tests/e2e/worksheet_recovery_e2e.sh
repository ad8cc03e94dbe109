#!/usr/bin/env bash
# Typed work in the worksheet is not lost to Ctrl+C, a closed terminal or an order to end:
# Ctrl+C asks the exit question there (and still ends NUVIR elsewhere); killing the terminal
# while editing leaves the recovery file, which the next start offers; SIGTERM does the same.
#   worksheet_recovery_e2e.sh <source-folder> <build-folder> <NUVIR program>
set -euo pipefail
source_dir="$1"
build_dir="$2"
nuvir="$3"

source "$source_dir/tests/e2e/tmux_helpers.sh" nuvir-e2e-recovery

install_machine "$source_dir" "$build_dir"
data_set="$drive_c/KENYA79.DAT"
recovery="$drive_c/.nuvir-recovered-KENYA79.DAT"
title_row="   [Kenya census 1979                                                        ]"

edit() {
  keys 1 Enter
  wait_for "Which data set do you wish to edit?"
  keys KENYA79.DAT Enter
}
# NUVIR, the child of the shell that start_nuvir runs in the pane.
nuvir_pid() {
  local shell_pid
  shell_pid="$(tmux -L "$socket" display-message -p -t nuvir '#{pane_pid}')"
  ps -o pid= --ppid "$shell_pid" | tr -d ' '
}
wait_gone() {
  for _ in $(seq 1 300); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  fail "NUVIR ($1) did not end"
}
# Ends the terminal and takes a new one: a new server need not wait for the old one to go.
new_terminal() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  socket="$e2e_label-$$-$RANDOM"
}
wait_file() {
  for _ in $(seq 1 300); do
    [ -e "$1" ] && return 0
    sleep 0.1
  done
  fail "no file $1"
}

# Ctrl+C in the worksheet with typed work: the exit question. At the main menu it ends NUVIR.
start_nuvir "$machine" "$nuvir"
to_main_menu
edit
wait_for "NUVIR WORKSHEET  -  TITLE AND HEADER"
keys "Kenya census 1979"
wait_row 6 "$title_row"
keys C-c
wait_for "To save your data, type SAVE."
keys CANCEL Enter
wait_for "MAIN MENU"
keys C-c
wait_for "exit status 130"
[ ! -e "$data_set" ] || fail "CANCEL saved the data set"
[ ! -e "$recovery" ] || fail "a recovery file after CANCEL"
new_terminal

# Typed work, and the terminal is closed: the recovery file holds every grid line.
start_nuvir "$machine" "$nuvir"
to_main_menu
edit
wait_for "NUVIR WORKSHEET  -  TITLE AND HEADER"
keys "Kenya census 1979" Tab 8 Tab 1979
wait_for "[1979"
pid="$(nuvir_pid)"
tmux -L "$socket" kill-session -t nuvir 2>/dev/null
wait_gone "$pid"
new_terminal
wait_file "$recovery"
line() { printf '%-72s\r\n' "$1"; }
{
  line "Kenya census 1979"
  line " 8 1979"
  for n in 3 4 5; do line ""; done
  line "EOF"
  for n in $(seq 7 20); do line ""; done
} > "$work/expected"
cmp -s "$recovery" "$work/expected" || fail "recovery file: $(cat -A "$recovery")"
[ ! -e "$data_set" ] || fail "the data set was saved"

# The next start offers the work; loaded, it is unsaved until SAVE, which removes the file.
start_nuvir "$machine" "$nuvir"
to_main_menu
edit
wait_for "Unsaved work from an earlier session was recovered for the data set"
expect_row 7 "         KENYA79.DAT."
expect_row 9 "         To load the recovered work, type LOAD."
expect_row 10 "         To drop it, type DROP."
expect_row 12 "         Enter your choice and press ENTER:"
keys LOAD Enter
wait_for "NUVIR WORKSHEET  -  TITLE AND HEADER"
wait_row 6 "$title_row"
keys F2
wait_for "To save your data, type SAVE."
keys SAVE Enter
wait_for "MAIN MENU"
{
  line "Kenya census 1979"
  line " 8 1979"
  for n in 3 4 5; do line ""; done
} > "$work/expected"
cmp -s "$data_set" "$work/expected" || fail "saved data set: $(cat -A "$data_set")"
[ ! -e "$recovery" ] || fail "the recovery file is still there after SAVE"

# Told to end (SIGTERM) with typed work: the same recovery file; dropped at the next start.
edit
wait_row 6 "$title_row"
keys X
wait_row 6 "   [Xenya census 1979                                                        ]"
kill -TERM "$(nuvir_pid)"
wait_for "exit status 143"
wait_file "$recovery"
head -c 74 "$recovery" | cmp -s - <(line "Xenya census 1979") || fail "recovery: $(cat -A "$recovery")"
new_terminal
start_nuvir "$machine" "$nuvir"
to_main_menu
edit
wait_for "Unsaved work from an earlier session was recovered for the data set"
keys DROP Enter
wait_for "NUVIR WORKSHEET  -  TITLE AND HEADER"
wait_row 6 "$title_row"
[ ! -e "$recovery" ] || fail "the recovery file is still there after DROP"
keys F2
wait_for "MAIN MENU"
keys x Enter
wait_for "exit status 0"
echo "PASS"
