#!/usr/bin/env bash
# The README's install and uninstall, run as written: exactly installed_files.txt lands in ~/.local,
# working, and the uninstall leaves ~/.local and the build's install_manifest.txt as they were.
# Usage: install_test.sh --readme=README.md --build=BUILD_DIR --manual=MANUAL_PAGE
#            --expected-output=EXPECTED_OUTPUT
set -euo pipefail
tests=$(dirname -- "${BASH_SOURCE[0]}")/..
# shellcheck source=shell/helpers.sh
source "$tests/../shell/helpers.sh"
declare readme build manual expected_output
named_args "readme build manual expected_output" "$@"
cli_test=$tests/cli/cli_test.sh
expected_files=$tests/build/installed_files.txt
make_work_dir
# The build's install_manifest.txt, which a user's uninstall reads, as it was, or none.
manifest=$build/install_manifest.txt
if [ -e "$manifest" ]; then
    cp -p -- "$manifest" "$work/users_manifest"
fi
restore() {
    if [ -e "$work/users_manifest" ]; then
        cp -p -- "$work/users_manifest" "$manifest"
    else
        rm -f -- "$manifest"
    fi
}
at_exit restore

install_command=$(grep '^cmake --install build/release --prefix ~/.local' -- "$readme") ||
    fail "the README's install is not where it was"
mapfile -t uninstall_commands < <(sed -n '/to uninstall:$/,/^```$/p' -- "$readme" | sed '1d' |
    grep -v -e '^```' -e '^$')
[ ${#uninstall_commands[@]} -gt 0 ] || fail "the README's uninstall is not where it was"
# HOME named with a space and an apostrophe, beside a file that such a name split at its space names.
home="$work/it's home"
prefix=$home/.local
mkdir -p -- "$work/checkout/build" "$prefix/bin" "$prefix/share/man/man1" "$prefix/share/doc"
ln -s -- "$(realpath -- "$build")" "$work/checkout/build/release"
touch -- "$prefix/bin/other-program" "$prefix/share/man/man1/other-program.1.gz" "$work/it's"
(cd -- "$home" && find . | LC_ALL=C sort) >"$work/home.before"

(cd -- "$work/checkout" && HOME=$home bash -euc "$install_command" >/dev/null) ||
    fail "the README's install failed: $install_command"
installed=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
expected=$(printf '%s\n' bin/other-program share/man/man1/other-program.1.gz |
    LC_ALL=C sort - "$expected_files")
[ "$installed" = "$expected" ] ||
    fail "installed"$'\n'"$installed"$'\n'"expected"$'\n'"$expected"
gzip -dc "$prefix/share/man/man1/hello-factorial.1.gz" | cmp - "$manual" ||
    fail "the installed manual page is not the built one"
changelog=$(gzip -dc "$prefix/share/doc/hello-factorial/changelog.gz")
[[ $changelog == 'hello-factorial ('* ]] ||
    fail "the installed changelog is not the project's"
# A static program's copyright file also carries the licences of the libraries linked into it.
bash "$tests/release/licences_test.sh" --copyright="$prefix/share/doc/hello-factorial/copyright" \
    --build="$build" --variant=full
bash "$cli_test" --program="$prefix/bin/hello-factorial" --expected-output="$expected_output" --condition=file
is_stripped "$prefix/bin/hello-factorial" ||
    fail "--strip left the symbol table in the program"

for command in "${uninstall_commands[@]}"; do
    (cd -- "$work/checkout" && HOME=$home bash -euc "$command" >/dev/null) ||
        fail "the README's uninstall failed: $command"
done
(cd -- "$home" && find . | LC_ALL=C sort) | diff -- "$work/home.before" - ||
    fail "the README's uninstall did not leave ~/.local as it was"
[ -e "$work/it's" ] || fail "the README's install or uninstall deleted a file beside HOME"
restore
if [ -e "$work/users_manifest" ]; then
    cmp -s -- "$work/users_manifest" "$manifest" || fail "the test left the build's install_manifest.txt changed"
else
    [ ! -e "$manifest" ] || fail "the test left an install_manifest.txt in the build"
fi
