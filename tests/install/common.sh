# Sourced by the installation tests, with source_dir set: a scratch folder `work` removed on
# exit, `fail`, and the checks that an installation and the package both make.
work="$(mktemp -d "${TMPDIR:-/tmp}/nuvir-install.XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The files installed from data/ and docs/ below SHARE (share or usr/share): every run-time
# file of data/ but its notes, the tables in a folder of their own; and the extended tables,
# the same 27 names and the folder's description; and the page in the browser, when built.
#   data_files SHARE
data_files() {
  (cd "$source_dir/data" && find . -type f ! -path ./README ! -name 'TAB[1-3][1-9]' |
    sed "s|^\./|$1/nuvir/|")
  (cd "$source_dir/data" && find . -type f -name 'TAB[1-3][1-9]' | sed "s|^\./|$1/nuvir/tables/|")
  (cd "$source_dir/data" && find . -type f -name 'TAB[1-3][1-9]' && echo ./TABLES.SET) |
    sed "s|^\./|$1/nuvir/tables-extended/|"
  [ ! -d "$source_dir/docs" ] || (cd "$source_dir" && find docs -type f | sed "s|^|$1/doc/nuvir/|")
  # The page in the browser, where scripts/web has built it.
  [ ! -f "$source_dir/build-web/nuvir.html" ] || echo "$1/nuvir/nuvir.html"
}

# zelk without arguments on a sample, in a folder of its own, with the tables installed below
# SHARE: the stop line and the report of the golden file.
#   check_sample_run SHARE ZELK
check_sample_run() {
  local run="$work/run"
  mkdir "$run"
  cp "$1"/nuvir/tables/TAB[1-3][1-9] "$run/"
  cp "$1/nuvir/CHILD1.DAT" "$run/INPUT.RES"
  [ "$(cd "$run" && "$2")" = $'Stop - Program terminated.\r' ] || fail "zelk's stop line"
  cmp "$source_dir/engine/testdata/child1.res" "$run/OUTPUT.RES" || fail "zelk's report"
}
