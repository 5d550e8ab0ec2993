#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands there: the program, which runs
# with its exact output, the compressed manual page, and the license and changelog.
# Usage: install_test.sh CMAKE BUILD_DIR CONFIG MANUAL_PAGE CLI_TEST
set -euo pipefail
cmake=$1 build=$2 config=$3 manual=$4 cli_test=$5
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

"$cmake" --install "$build" --config "$config" --prefix "$prefix" >/dev/null
for file in bin/hello-factorial share/man/man1/hello-factorial.1.gz \
    share/doc/hello-factorial/copyright share/doc/hello-factorial/changelog.gz; do
    [ -f "$prefix/$file" ] || { echo "FAIL: $file was not installed"; exit 1; }
done
gzip -dc "$prefix/share/man/man1/hello-factorial.1.gz" | cmp - "$manual" ||
    { echo "FAIL: the installed manual page is not the built one"; exit 1; }
gzip -dc "$prefix/share/doc/hello-factorial/changelog.gz" | head -1 | grep -q '^hello-factorial (' ||
    { echo "FAIL: the installed changelog is not the project's"; exit 1; }
bash "$cli_test" "$prefix/bin/hello-factorial" file
