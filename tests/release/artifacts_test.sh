#!/usr/bin/env bash
# Checks the release artifacts in BUILD_DIR as a user or a distributor meets them.
# Usage: artifacts_test.sh --build=BUILD_DIR --expected-output=EXPECTED_OUTPUT
set -euo pipefail
tests=$(realpath -- "$(dirname -- "${BASH_SOURCE[0]}")/..")
source_dir=$tests/..
# shellcheck source=shell/helpers.sh
source "$source_dir/shell/helpers.sh"
declare build expected_output
named_args "build expected_output" "$@"
export LC_ALL=C

[ -e "$build/SHA256SUMS" ] || usage_error "no release artifacts in $build: build the dist target first"
require_tool lintian dpkg-gencontrol git
make_work_dir
# lintian leaves files of its own in TMPDIR.
export TMPDIR=$work

(cd "$build" && sha256sum --strict --quiet -c SHA256SUMS) || fail "SHA256SUMS does not hold"
count=$(grep -c '^' -- "$build/SHA256SUMS") || true
[ "$count" -eq 3 ] || fail "SHA256SUMS lists $count artifacts, not 3"
deb=$(release_artifact "$build/SHA256SUMS" deb)
portable=$(release_artifact "$build/SHA256SUMS" portable)
source=$(release_artifact "$build/SHA256SUMS" source)
linkage=$(record_key "$build/build-record.txt" linkage)

# build_id PROGRAM: the ID its link gave it, which stripping keeps.
build_id() {
    LC_ALL=C readelf -n -- "$1" | sed -n 's/^ *Build ID: //p'
}
built=$(build_id "$build/hello-factorial")
[ -n "$built" ] || fail "the build's program has no build ID to know its shipped copies by"

shipped() {  # shipped PROGRAM: a program as it ships: stripped, the ELF file the build made, exact output
    [[ $1 == "$work"/* ]] || fail "$1 is not extracted from an artifact"
    is_stripped "$1" || fail "$1 is not stripped"
    [ "$(build_id "$1")" = "$built" ] || fail "$1 is not the program this build linked"
    bash "$tests/build/elf_test.sh" --readelf=readelf --program="$1" --linkage="$linkage"
    bash "$tests/cli/cli_test.sh" --program="$1" --expected-output="$expected_output" --condition=file
}

# lint DEB: lintian's verdict, failing on warnings too: 0 clean, 1 faulted, 2 could not check it.
lint() {
    local status=0
    lintian --fail-on error,warning -- "$1" || status=$?
    case $status in
    0) return 0 ;;
    2) return 1 ;;
    *) return 2 ;;
    esac
}

# The Debian package: lintian's verdict, its fields and md5sums as dpkg would make them.
lint "$build/$deb" || fail "lintian finds fault with $deb"
field() { dpkg-deb -f "$build/$deb" "$1"; }
[ "$deb" = "$(field Package)_$(field Version)_$(field Architecture).deb" ] ||
    fail "$deb is not named PACKAGE_VERSION_ARCHITECTURE.deb after its fields"
mkdir "$work/deb" "$work/debian"
dpkg-deb -x "$build/$deb" "$work/deb"
dpkg-deb -e "$build/$deb" "$work/debian/control_files"
(cd "$work/deb" && find usr -type f | LC_ALL=C sort | xargs -d '\n' md5sum --) |
    diff - "$work/debian/control_files/md5sums" || fail "$deb's md5sums does not list each file's sum"
printf 'Source: %s\nMaintainer: m <m@example.org>\n\nPackage: %s\nArchitecture: any\nDescription: d\n d\n' \
    "$(field Package)" "$(field Package)" >"$work/debian/control"
counted=$(cd "$work" && dpkg-gencontrol -cdebian/control -l"$source_dir/CHANGELOG" -Pdeb -fdebian/files -O |
    sed -n 's/^Installed-Size: //p')
[ "$(field Installed-Size)" = "$counted" ] ||
    fail "$deb says Installed-Size $(field Installed-Size); dpkg-gencontrol counts $counted"
case $linkage in
static-pie)
    built_using=$(dpkg-query -W -f '${source:Package} (= ${source:Version})' libc6-dev)
    [ "$(field Built-Using)" = "$built_using" ] ||
        fail "$deb has Built-Using '$(field Built-Using)', not '$built_using'"
    [[ $(field Description) == *'static PIE'* ]] || fail "$deb does not say that its program is a static PIE"
    ;;
dynamic)
    [ -z "$(field Built-Using)" ] || fail "the dynamic program's package has Built-Using"
    if [[ $(field Description) == *[Ss]tatic* ]] || [ -e "$work/deb/usr/share/lintian" ]; then
        fail "the dynamic program's package speaks of a static one"
    fi
    ;;
esac
bash "$tests/release/licences_test.sh" --copyright="$work/deb/usr/share/doc/hello-factorial/copyright" \
    --build="$build" --variant=package
shipped "$work/deb/usr/bin/hello-factorial"

# The portable archive: every installed file and each directory above it, under one top directory.
top=${portable%.tar.gz}
awk -v top="$top" '
    { print top "/" $0; while (sub(/\/[^\/]*$/, "")) print top "/" $0 "/" }
    END { print top "/" }' \
    "$tests/build/installed_files.txt" | LC_ALL=C sort -u >"$work/portable.expected"
tar -tzf "$build/$portable" | LC_ALL=C sort | diff "$work/portable.expected" - ||
    fail "$portable holds other files"
mkdir "$work/portable"
tar -xzf "$build/$portable" -C "$work/portable"
bash "$tests/release/licences_test.sh" --copyright="$work/portable/$top/share/doc/hello-factorial/copyright" \
    --build="$build" --variant=full
shipped "$work/portable/$top/bin/hello-factorial"
cmp -- "$work/deb/usr/bin/hello-factorial" "$work/portable/$top/bin/hello-factorial" ||
    fail "$deb and $portable ship different programs"
for archive in "$portable" "$source"; do
    if tar -tvzf "$build/$archive" --numeric-owner | grep -v '^[-d]rw[-x]r-[-x]r-[-x] 0/0 '; then
        fail "$archive has entries not owned by root with modes 0644 or 0755"
    fi
done

# The source archive: the files git tracks, or, in a tree unpacked from the archive, the tree's own
# files but for its build directory.
if [ -e "$source_dir/.git" ]; then
    git -C "$source_dir" ls-tree -r --name-only HEAD
else
    (cd "$source_dir" && find . -path ./build -prune -o -type f -print | sed 's|^\./||')
fi | sort >"$work/source.expected"
tar -tzf "$build/$source" | grep -v '/$' | sed "s|^${source%.tar.gz}/||" | sort |
    diff "$work/source.expected" - || fail "$source holds other files than the source tree"

# The same package with a timestamped gzip in it, which lintian warns of: the verdict must fault it.
mkdir "$work/warned"
dpkg-deb -R "$build/$deb" "$work/warned/root"
doc=$work/warned/root/usr/share/doc/hello-factorial
# Dated after the release, as by a gzip run at build time: lintian lets an older time pass.
gzip -dc -- "$doc/changelog.gz" >"$work/warned/changelog"
released=$(dpkg-parsechangelog -l "$work/warned/changelog" -S Timestamp)
touch -d "@$((released + 3600))" -- "$work/warned/changelog"
gzip -9 -c -- "$work/warned/changelog" >"$doc/changelog.gz"
(cd "$work/warned/root" && find usr -type f | LC_ALL=C sort | xargs -d '\n' md5sum -- >DEBIAN/md5sums)
dpkg-deb --root-owner-group -Zxz --build "$work/warned/root" "$work/warned/$deb" >/dev/null
status=0
lint "$work/warned/$deb" >"$work/warned/lintian" || status=$?
if ! grep -q '^W: [^ ]*: package-contains-timestamped-gzip ' -- "$work/warned/lintian" ||
    grep -q '^E: ' -- "$work/warned/lintian"; then
    cat -- "$work/warned/lintian"
    fail "lintian does not warn of the timestamped gzip, and of it alone"
fi
[ "$status" -eq 1 ] || fail "lintian's verdict on a package it warns of is $status, not 1 (faulted)"
echo "$deb, $portable, $source: as released"
