#!/usr/bin/env bash
# The Debian package made by CPack: its file list, its control fields and dependencies,
# lintian without an error, and zelk and NUVIR run from the tree dpkg-deb -x extracts.
#   debian_package_test.sh <source-folder> <build-folder> <version>
set -euo pipefail
source_dir="$1"
build_dir="$2"
version="$3"
. "$(dirname "$0")/common.sh"

cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work" > "$work/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$work/cpack.log")"
deb="$work/nuvir_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work")"

# The files, as the installation plus what Debian wants: compressed manual pages and
# changelog, the copyright, the lintian override.
{
  printf '%s\n' usr/bin/NUVIR usr/bin/nuvir usr/bin/zelk usr/libexec/nuvir/zelk-png usr/libexec/nuvir/zelk-survey \
    usr/share/man/man1/NUVIR.1.gz \
    usr/share/man/man1/nuvir.1.gz usr/share/man/man1/zelk.1.gz usr/share/doc/nuvir/README.md \
    usr/share/doc/nuvir/README.data usr/share/doc/nuvir/copyright \
    usr/share/doc/nuvir/changelog.gz usr/share/lintian/overrides/nuvir
  data_files usr/share
} | sort > "$work/expected"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | sort > "$work/listed"
diff "$work/expected" "$work/listed" >&2 || fail "the package's files differ (< expected, > packaged)"
dpkg-deb -c "$deb" | awk '$6 == "./usr/bin/nuvir" { print $8 }' | grep -qx NUVIR ||
  fail "usr/bin/nuvir is not a link to NUVIR"
dpkg-deb -c "$deb" | awk '{ print $1, $2 }' | grep -vE '^([-d]rw[-x]r-[-x]r-[-x]|lrwxrwxrwx) root/root$' &&
  fail "a file not owned by root or with odd permissions"

# The control fields.
info="$work/info"
dpkg-deb --info "$deb" > "$info"
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = nuvir ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture"
[ "$(field Section)" = science ] || fail "Section: $(field Section)"
[ "$(field Priority)" = optional ] || fail "Priority: $(field Priority)"
field Maintainer | grep -qE '^[^<]+ <[^@>]+@[^>]+>$' || fail "Maintainer: $(field Maintainer)"
field Description | head -n 1 |
  grep -qx 'indirect estimation of child mortality by the Brass method' ||
  fail "Description: $(field Description | head -n 1)"
[ "$(field Description | wc -l)" -gt 3 ] || fail "no long description"
depends="$(field Depends)"
for library in libncursesw6 libtinfo6 libc6 libstdc++6; do
  tr ',' '\n' <<< "$depends" | sed 's/^ *//; s/ .*//' | grep -qxF "$library" ||
    fail "Depends lacks $library: $depends"
done
# A zelk that draws charts has a PNG program that draws with cairo and needs a font.
probe="$work/probe"
mkdir "$probe"
if (cd "$probe" && "$build_dir/bin/zelk" --help 2>/dev/null) | grep -q '^  chart'; then
  for package in libcairo2 fontconfig-config fonts-dejavu-core; do
    tr ',' '\n' <<< "$depends" | sed 's/^ *//; s/ .*//' | grep -qxF "$package" ||
      fail "Depends lacks $package: $depends"
  done
fi
grep -q md5sums "$info" || fail "no md5sums"

# lintian: no error.
command -v lintian >/dev/null || fail "lintian is not installed (scripts/deps installs it)"
lintian --fail-on error "$deb" > "$work/lintian" 2>&1 ||
  fail "lintian: $(cat "$work/lintian")"

# The extracted tree: zelk runs a sample; NUVIR finds its installation in it.
tree="$work/tree"
dpkg-deb -x "$deb" "$tree"
check_sample_run "$tree/usr/share" "$tree/usr/bin/zelk"
[ "$("$tree/usr/bin/nuvir" --version < /dev/null)" = "NUVIR $version" ] || fail "NUVIR --version"
"$tree/usr/bin/NUVIR" --setup "$work/machine" < /dev/null || fail "NUVIR --setup"
cmp -s "$tree/usr/bin/zelk" "$work/machine/C/zelk" || fail "drive C's zelk is not the packaged one"
if (cd "$probe" && "$tree/usr/bin/zelk" --help 2>/dev/null) | grep -q '^  chart'; then
  (cd "$probe" && "$tree/usr/bin/zelk" chart -o "$work/regions.png" \
    "$tree/usr/share/nuvir/regions.csv") || fail "zelk chart -o regions.png: exit status $?"
  [ "$(head -c 4 "$work/regions.png" | od -An -c | tr -d ' ')" = 211PNG ] || fail "not a PNG chart"
fi
for page in zelk NUVIR; do
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -E UTF-8 -l "$tree/usr/share/man/man1/$page.1.gz" \
    > /dev/null 2> "$work/err" || fail "man -l $page.1.gz"
  [ -s "$work/err" ] && fail "man warns on $page.1.gz: $(cat "$work/err")"
done

echo "Debian package: passed"
