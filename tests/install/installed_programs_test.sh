#!/usr/bin/env bash
# cmake --install with DESTDIR into a temporary prefix: exactly the files of an installation
# and nothing elsewhere; the installed zelk runs a sample; the installed NUVIR answers --help
# and --version without a terminal and makes a machine folder from its installation; the
# installed manual pages render without a warning.
#   installed_programs_test.sh <source-folder> <build-folder>
set -euo pipefail
source_dir="$1"
build_dir="$2"
. "$(dirname "$0")/common.sh"

prefix=/opt/nuvir-test
dest="$work/dest"
DESTDIR="$dest" cmake --install "$build_dir" --prefix "$prefix" >/dev/null
p="$dest$prefix"

# The file list: the programs and zelk's PNG and survey programs, every run-time file of data/ but its
# notes (the tables in a folder of their own), the manual pages and the documents; nothing
# outside the prefix.
{
  printf '%s\n' bin/NUVIR bin/nuvir bin/zelk libexec/nuvir/zelk-png libexec/nuvir/zelk-survey share/man/man1/NUVIR.1 \
    share/man/man1/nuvir.1 share/man/man1/zelk.1 share/doc/nuvir/README.md share/doc/nuvir/README.data \
    share/doc/nuvir/copyright
  data_files share
} | sort > "$work/expected"
(cd "$dest" && find . ! -type d | sed 's|^\./||') | sort > "$work/installed.all"
sed "s|^${prefix#/}/||" "$work/installed.all" > "$work/installed"
outside="$(grep -v "^${prefix#/}/" "$work/installed.all" || true)"
[ -z "$outside" ] || fail "installed outside the prefix: $outside"
diff "$work/expected" "$work/installed" >&2 ||
  fail "the installed files differ (< expected, > installed)"
[ "$(readlink "$p/bin/nuvir")" = NUVIR ] || fail "bin/nuvir is not a link to NUVIR"
[ "$(readlink "$p/share/man/man1/nuvir.1")" = NUVIR.1 ] || fail "nuvir.1 is not a link to NUVIR.1"
cmp -s "$source_dir/data/README" "$p/share/doc/nuvir/README.data" || fail "README.data"
cmp -s "$source_dir/README.md" "$p/share/doc/nuvir/README.md" || fail "README.md"
for f in "$source_dir"/data/*; do
  name="$(basename "$f")"
  case "$name" in
    README) ;;
    TAB[1-3][1-9]) cmp -s "$f" "$p/share/nuvir/tables/$name" || fail "$f" ;;
    *) cmp -s "$f" "$p/share/nuvir/$name" || fail "$f" ;;
  esac
done
for f in "$build_dir"/share/nuvir/tables-extended/*; do
  cmp -s "$f" "$p/share/nuvir/tables-extended/$(basename "$f")" || fail "$f"
done
# The page in the browser, installed where scripts/web has built it.
page="$source_dir/build-web/nuvir.html"
if [ -f "$page" ]; then
  cmp -s "$page" "$p/share/nuvir/nuvir.html" || fail "$page"
fi

# The installed zelk on a sample, in a folder of its own: the report of the golden file.
check_sample_run "$p/share" "$p/bin/zelk"

# zelk's commands, where this zelk has them: zelk estimate finds the installed tables by
# itself, from a folder that holds none.
probe="$work/probe"
mkdir "$probe"
if (cd "$probe" && "$p/bin/zelk" --help 2>/dev/null) | grep -q '^  estimate'; then
  (cd "$probe" && "$p/bin/zelk" estimate --format report "$p/share/nuvir/CHILD1.DAT") \
    > "$work/estimate.res" || fail "zelk estimate --format report: exit status $?"
  cmp "$source_dir/engine/testdata/child1.res" "$work/estimate.res" ||
    fail "zelk estimate --format report differs from the report of the run"
  (cd "$probe" && "$p/bin/zelk" estimate "$p/share/nuvir/CHILD1.DAT") > "$work/estimate.csv" ||
    fail "zelk estimate: exit status $?"
  [ "$(wc -l < "$work/estimate.csv")" -gt 1 ] || fail "zelk estimate wrote no rows"
  [ -z "$(ls -A "$probe")" ] || fail "zelk estimate wrote in the current folder: $(ls -A "$probe")"
  # The extended set is found where it is installed, and says so in its rows.
  (cd "$probe" && "$p/bin/zelk" estimate --life-tables extended "$p/share/nuvir/CHILD1.DAT") \
    > "$work/extended.csv" || fail "zelk estimate --life-tables extended: exit status $?"
  [ "$(grep -c ',extended,' "$work/extended.csv")" = 63 ] ||
    fail "zelk estimate --life-tables extended: not 63 rows of the extended set"
  # The standard of the logit conversion is the installed extended set's, for the 1983 set too.
  (cd "$probe" && "$p/bin/zelk" estimate --conversion logit "$p/share/nuvir/CHILD1.DAT") \
    > "$work/logit.csv" || fail "zelk estimate --conversion logit: exit status $?"
  [ "$(grep -c ',1983,.*,logit,' "$work/logit.csv")" = 63 ] ||
    fail "zelk estimate --conversion logit: not 63 rows converted by logit"
fi
if (cd "$probe" && "$p/bin/zelk" --help 2>/dev/null) | grep -q '^  chart'; then
  (cd "$probe" && "$p/bin/zelk" chart -o "$work/regions.png" "$p/share/nuvir/regions.csv") ||
    fail "zelk chart: exit status $?"
  [ "$(head -c 4 "$work/regions.png" | od -An -c | tr -d ' ')" = 211PNG ] || fail "not a PNG chart"
  (cd "$probe" && "$p/bin/zelk" report --html -o "$work/samples.html" \
    "$p"/share/nuvir/CHILD?.DAT) || fail "zelk report --html: exit status $?"
  grep -q '<html' "$work/samples.html" || fail "zelk report --html wrote no page"
fi
# The installed zelk finds its survey program: the file is then refused by its bytes.
if (cd "$probe" && "$p/bin/zelk" --help 2>/dev/null) | grep -q '^  tabulate'; then
  printf 'not a survey\n' > "$work/women.dta"
  (cd "$probe" && "$p/bin/zelk" tabulate --survey dhs "$work/women.dta" 2> "$work/err") &&
    fail "zelk tabulate took a text file"
  grep -q 'neither a Stata .dta nor an SPSS .sav file' "$work/err" ||
    fail "zelk tabulate: $(cat "$work/err")"
fi

# Help and version: on standard output, without a terminal (no TERM, no tty), status 0.
for option in --help --version; do
  env -u TERM "$p/bin/nuvir" "$option" < /dev/null > "$work/out" 2> "$work/err" ||
    fail "NUVIR $option: exit status $?"
  [ -s "$work/err" ] && fail "NUVIR $option wrote to standard error: $(cat "$work/err")"
done
first="$(env -u TERM "$p/bin/NUVIR" --help < /dev/null | head -n 1)"
[ "$first" = "Usage: NUVIR [--machine DIR]" ] || fail "NUVIR --help: $first"
version="$(sed -n 's/^project(nuvir VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")"
[ "$(env -u TERM "$p/bin/NUVIR" --version < /dev/null)" = "NUVIR $version" ] ||
  fail "NUVIR --version: $(env -u TERM "$p/bin/NUVIR" --version)"
set +e
env -u TERM "$p/bin/NUVIR" --no-such-option < /dev/null > "$work/out" 2> "$work/err"
status=$?
set -e
[ "$status" = 2 ] || fail "an unknown option: exit status $status"
grep -q "unknown option --no-such-option" "$work/err" || fail "an unknown option: $(cat "$work/err")"
[ -s "$work/out" ] && fail "an unknown option wrote to standard output"

# A machine folder made by the installed NUVIR holds the installed files.
env -u TERM "$p/bin/NUVIR" --setup "$work/machine" < /dev/null 2> "$work/err" || fail "NUVIR --setup"
[ -s "$work/err" ] && fail "NUVIR --setup: $(cat "$work/err")"
c="$work/machine/C"
cmp -s "$p/bin/zelk" "$c/zelk" || fail "drive C's zelk is not the installed one"
cmp -s "$p/bin/NUVIR" "$c/NUVIR.exe" || fail "drive C's NUVIR.exe is not the installed NUVIR"
for f in "$p"/share/nuvir/*.res "$p"/share/nuvir/tables/TAB[1-3][1-9] "$p"/share/nuvir/*.DAT; do
  cmp -s "$f" "$c/$(basename "$f")" || fail "drive C: $(basename "$f")"
done
[ "$(od -An -c "$c/parm.res" | tr -s ' ')" = " C C C \r \n" ] || fail "parm.res is not CCC"

# The manual pages, as man shows them and as groff checks them.
for page in zelk.1 NUVIR.1; do
  groff -ww -man -Tutf8 -z "$p/share/man/man1/$page" 2> "$work/err" || fail "groff $page"
  [ -s "$work/err" ] && fail "groff warns on $page: $(cat "$work/err")"
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -E UTF-8 -l "$p/share/man/man1/$page" \
    > "$work/page" 2> "$work/err" || fail "man -l $page"
  [ -s "$work/err" ] && fail "man warns on $page: $(cat "$work/err")"
  grep -q '^EXIT STATUS' "$work/page" || fail "$page has no EXIT STATUS"
done

echo "installed programs: passed"
