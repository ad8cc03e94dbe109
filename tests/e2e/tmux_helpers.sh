# Shared by the e2e scripts: NUVIR in an 80 x 25 tmux terminal and the waits on its screen.
#   source tmux_helpers.sh <label>
# makes the scratch folder $work and the tmux socket $socket, both removed on exit.

e2e_label="${1:?usage: source tmux_helpers.sh <label>}"
work="$(mktemp -d "${TMPDIR:-/tmp}/$e2e_label.XXXXXX")"
socket="$e2e_label-$$-$RANDOM"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

screen() { tmux -L "$socket" capture-pane -p -t nuvir; }
row() { screen | sed -n "${1}p"; }
keys() { tmux -L "$socket" send-keys -t nuvir "$@"; }

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  screen >&2 || true
  exit 1
}

# Starts a program in the machine folder; when it ends, the terminal shows its exit status
# (the shell around it outlives a Ctrl+C).
#   start_nuvir <machine-folder> <program>
start_nuvir() {
  tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -s nuvir \
    "trap '' INT; cd '$1' && '$2'; echo \"exit status \$?\"; sleep 60"
  tmux -L "$socket" set-option -t nuvir status off >/dev/null
}

# Waits until the screen shows the text.
wait_for() {
  local text="$1"
  for _ in $(seq 1 300); do
    if screen | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
  done
  fail "waited for: $text"
}

# Waits until a row reads exactly as expected (tmux drops trailing blanks).
wait_row() {
  local n="$1" expected="$2"
  for _ in $(seq 1 300); do
    [ "$(row "$n")" = "$expected" ] && return 0
    sleep 0.1
  done
  fail "row $n: expected '$expected', got '$(row "$n")'"
}

# A row as it is now.
expect_row() {
  local n="$1" expected="$2" actual
  actual="$(row "$n")"
  [ "$actual" = "$expected" ] || fail "row $n: expected '$expected', got '$actual'"
}

# A ready machine folder made by scripts/install: $machine, its drive C $drive_c.
#   install_machine <source-folder> <build-folder>
install_machine() {
  machine="$work/machine"
  drive_c="$machine/C"
  "$1/scripts/install" "$machine" "$2" 2>/dev/null
}

# From the second welcome screen to the main menu.
to_main_menu() {
  wait_for "Press any key to continue"
  keys Space
  wait_for "MAIN MENU"
}
