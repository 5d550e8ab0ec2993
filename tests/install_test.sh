#!/usr/bin/env bash
# Installs the build, stripped, into a temporary prefix and checks what lands there: exactly the
# program, stripped and running with its exact output, the compressed manual page, and the license
# and changelog; nothing that only a Debian package needs. Then uninstalls it by the install
# manifest, as the README says, and checks that nothing is left.
# Usage: install_test.sh CMAKE BUILD_DIR CONFIG MANUAL_PAGE CLI_TEST
set -euo pipefail
cmake=$1 build=$2 config=$3 manual=$4 cli_test=$5
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

"$cmake" --install "$build" --config "$config" --prefix "$prefix" --strip >/dev/null
expected='bin/hello-factorial
share/doc/hello-factorial/changelog.gz
share/doc/hello-factorial/copyright
share/man/man1/hello-factorial.1.gz'
installed=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[ "$installed" = "$expected" ] || { printf 'FAIL: installed\n%s\nexpected\n%s\n' "$installed" "$expected"; exit 1; }
gzip -dc "$prefix/share/man/man1/hello-factorial.1.gz" | cmp - "$manual" ||
    { echo "FAIL: the installed manual page is not the built one"; exit 1; }
gzip -dc "$prefix/share/doc/hello-factorial/changelog.gz" | head -1 | grep -q '^hello-factorial (' ||
    { echo "FAIL: the installed changelog is not the project's"; exit 1; }
bash "$cli_test" "$prefix/bin/hello-factorial" file
if readelf -SW "$prefix/bin/hello-factorial" | grep -q ' \.symtab '; then
    echo "FAIL: --strip left the symbol table in the program"
    exit 1
fi

xargs rm <"$build/install_manifest.txt"
left=$(find "$prefix" -type f)
[ -z "$left" ] || { printf 'FAIL: left after uninstalling:\n%s\n' "$left"; exit 1; }
