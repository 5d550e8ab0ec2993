#!/usr/bin/env bash
# Checks the release artifacts that the dist target left in BUILD_DIR, as a user or a distributor
# meets them: SHA256SUMS holds; the Debian package passes lintian, has the fields dpkg would give it
# (Installed-Size as dpkg-gencontrol counts it, and for a static program Built-Using naming the
# C library's source) and the licences of what is linked in, and its program runs; the portable
# archive holds exactly the installed files, owned by root with modes 0644 and 0755, with the
# licences; the source archive holds exactly the files git tracks.
# Usage: artifacts_test.sh BUILD_DIR. Exits 77 (skipped) before the dist target has run, or when
# lintian, dpkg-dev or git is missing.
set -euo pipefail
build=$1
tests=$(dirname "${BASH_SOURCE[0]}")/..
source_dir=$tests/..
export LC_ALL=C

fail() {
    echo "FAIL: $*"
    exit 1
}

[ -e "$build/SHA256SUMS" ] ||
    { echo "SKIP: no release artifacts in $build: build the dist target first"; exit 77; }
for tool in lintian:lintian dpkg-gencontrol:dpkg-dev git:git; do
    command -v "${tool%%:*}" >/dev/null ||
        { echo "SKIP: ${tool%%:*} is not installed (Debian package ${tool#*:})"; exit 77; }
done
work=$(mktemp -d) || fail "cannot make a work directory in ${TMPDIR:-/tmp}"
trap 'rm -rf -- "$work"' EXIT
# lintian leaves files of its own in TMPDIR.
export TMPDIR=$work

(cd "$build" && sha256sum --strict --quiet -c SHA256SUMS) || fail "SHA256SUMS does not hold"
mapfile -t artifacts < <(awk '{ print $2 }' "$build/SHA256SUMS")
[ ${#artifacts[@]} -eq 3 ] || fail "SHA256SUMS lists ${#artifacts[@]} artifacts, not 3"
deb=$(printf '%s\n' "${artifacts[@]}" | grep '\.deb$')
portable=$(printf '%s\n' "${artifacts[@]}" | grep -- '-linux\.tar\.gz$')
source=$(printf '%s\n' "${artifacts[@]}" | grep -v -e '\.deb$' -e '-linux\.tar\.gz$')
linkage=$(sed -n 's/^linkage=//p' "$build/build-record.txt")

shipped() {  # shipped PROGRAM: a program as it ships: stripped, the ELF file the build made, exact output
    local sections
    sections=$(readelf -SW "$1")
    if [[ $sections == *' .symtab '* ]]; then
        fail "$1 is not stripped"
    fi
    bash "$tests/build/elf_test.sh" --readelf=readelf --program="$1" --linkage="$linkage" \
        --static-requested=OFF
    bash "$tests/cli/cli_test.sh" --program="$1" --condition=file
}

# The Debian package.
lintian --fail-on error,warning -- "$build/$deb" || fail "lintian finds fault with $deb"
field() { dpkg-deb -f "$build/$deb" "$1"; }
mkdir "$work/deb" "$work/debian"
dpkg-deb -x "$build/$deb" "$work/deb"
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
if tar -tvzf "$build/$portable" | grep -v '^[-d]rw[-x]r-[-x]r-[-x] 0/0 '; then
    fail "$portable has entries not owned by root with modes 0644 or 0755"
fi
mkdir "$work/portable"
tar -xzf "$build/$portable" -C "$work/portable"
bash "$tests/release/licences_test.sh" --copyright="$work/portable/$top/share/doc/hello-factorial/copyright" \
    --build="$build" --variant=full
shipped "$work/portable/$top/bin/hello-factorial"

# The source archive: the files git tracks, or, in a tree unpacked from the archive, the tree's own
# files but for its build directory.
if [ -e "$source_dir/.git" ]; then
    git -C "$source_dir" ls-tree -r --name-only HEAD
else
    (cd "$source_dir" && find . -path ./build -prune -o -type f -print | sed 's|^\./||')
fi | sort >"$work/source.expected"
tar -tzf "$build/$source" | grep -v '/$' | sed "s|^${source%.tar.gz}/||" | sort |
    diff "$work/source.expected" - || fail "$source holds other files than the source tree"
echo "$deb, $portable, $source: as released"
