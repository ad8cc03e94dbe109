#!/usr/bin/env bash
# scripts/install: a fresh machine folder is ready to start; installing again refreshes the
# program files and never touches parm.res or the user's data sets.
#   install_test.sh <source-folder> <build-folder>
set -euo pipefail
source_dir="$1"
build_dir="$2"
work="$(mktemp -d "${TMPDIR:-/tmp}/nuvir-install.XXXXXX")"
trap 'rm -rf "$work"' EXIT
machine="$work/machine"
c="$machine/C"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
same() { cmp -s "$1" "$2" || fail "$1 differs from $2"; }

"$source_dir/scripts/install" "$machine" "$build_dir" 2>/dev/null

for d in A B C D; do [ -d "$machine/$d" ] || fail "no drive $d"; done
for f in "$source_dir"/data/*.res "$source_dir"/data/TAB[1-3][1-9] "$source_dir"/data/*.DAT; do
  same "$f" "$c/$(basename "$f")"
done
[ "$(ls "$c" | grep -c '^TAB[1-3][1-9]$')" = 27 ] || fail "not 27 model life tables"
[ "$(od -An -c "$c/parm.res" | tr -s ' ')" = " C C C \r \n" ] || fail "parm.res is not CCC"
[ -x "$c/zelk" ] || fail "no engine zelk"
[ -x "$c/NUVIR.exe" ] || fail "no NUVIR.exe"
[ ! -e "$c/README" ] || fail "the data README is not a program file"

# The user's changes.
printf 'ABD\r\n' > "$c/parm.res"
printf 'my own title\r\n' > "$c/CHILD1.DAT"
rm "$c/CHILD2.DAT"
printf 'kept\r\n' > "$c/child2.dat"
printf 'mine\r\n' > "$c/KENYA.DAT"
printf 'broken\r\n' > "$c/e1-zelk.res"
cp "$c/mini-hlp.res" "$c/MINI-HLP.RES"
rm "$c/mini-hlp.res"
printf 'old\r\n' > "$c/er70.res"

"$source_dir/scripts/install" "$machine" "$build_dir" 2>/dev/null

[ "$(cat "$c/parm.res")" = $'ABD\r' ] || fail "parm.res was overwritten"
[ "$(cat "$c/CHILD1.DAT")" = $'my own title\r' ] || fail "a changed sample was overwritten"
[ "$(cat "$c/child2.dat")" = $'kept\r' ] || fail "a data set in another case was touched"
[ ! -e "$c/CHILD2.DAT" ] || fail "a sample was added beside the user's child2.dat"
[ "$(cat "$c/KENYA.DAT")" = $'mine\r' ] || fail "the user's data set was touched"
same "$source_dir/data/e1-zelk.res" "$c/e1-zelk.res"
same "$source_dir/data/er70.res" "$c/er70.res"
same "$source_dir/data/mini-hlp.res" "$c/mini-hlp.res"
[ ! -e "$c/MINI-HLP.RES" ] || fail "a program file is there twice"
ls -a "$c" | grep -q '^\.install\.' && fail "a staging file was left behind"

echo "install: passed"
