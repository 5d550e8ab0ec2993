#!/usr/bin/env bash
# Installs the build, stripped, into a temporary prefix and checks what lands there: exactly the
# files installed_files.txt (beside this script) lists, the program stripped and running with its
# exact output, the compressed manual page, and the license and changelog; nothing that only a
# Debian package needs. Then uninstalls it by its install manifest, as the README says, and checks
# that nothing is left. The build's own install_manifest.txt, which a user's uninstall reads, is
# left as it was.
# A static program's copyright file also carries the licences of the C library and C++ runtime
# linked into it (licences_test.sh).
# Usage: install_test.sh --cmake=CMAKE --build=BUILD_DIR --config=CONFIG --manual=MANUAL_PAGE
set -euo pipefail
tests=$(dirname -- "${BASH_SOURCE[0]}")/..
# shellcheck source=shell/helpers.sh
source "$tests/../shell/helpers.sh"
declare cmake build config manual
named_args "cmake build config manual" "$@"
cli_test=$tests/cli/cli_test.sh
expected_files=$tests/build/installed_files.txt
make_work_dir
prefix=$work/prefix
manifest=$build/install_manifest.txt
if [ -e "$manifest" ]; then
    cp -p -- "$manifest" "$work/users_manifest"
fi
restore() {
    if [ -e "$work/users_manifest" ]; then
        mv -- "$work/users_manifest" "$manifest"
    else
        rm -f -- "$manifest"
    fi
}
at_exit restore

"$cmake" --install "$build" --config "$config" --prefix "$prefix" --strip >/dev/null
mv "$manifest" "$work/manifest"
installed=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
expected=$(LC_ALL=C sort "$expected_files")
[ "$installed" = "$expected" ] ||
    fail "installed"$'\n'"$installed"$'\n'"expected"$'\n'"$expected"
gzip -dc "$prefix/share/man/man1/hello-factorial.1.gz" | cmp - "$manual" ||
    fail "the installed manual page is not the built one"
changelog=$(gzip -dc "$prefix/share/doc/hello-factorial/changelog.gz")
[[ $changelog == 'hello-factorial ('* ]] ||
    fail "the installed changelog is not the project's"
bash "$tests/release/licences_test.sh" --copyright="$prefix/share/doc/hello-factorial/copyright" \
    --build="$build" --variant=full
bash "$cli_test" --program="$prefix/bin/hello-factorial" --condition=file
is_stripped "$prefix/bin/hello-factorial" ||
    fail "--strip left the symbol table in the program"

# One path a line, whatever characters it holds.
xargs -d '\n' rm -- <"$work/manifest"
left=$(find "$prefix" -type f)
[ -z "$left" ] || fail "left after uninstalling:"$'\n'"$left"
