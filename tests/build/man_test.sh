#!/usr/bin/env bash
# The manual page passes mandoc's lint and groff's warnings with nothing said, and names the version
# and date of the newest changelog entry, as dpkg reads them.
# Usage: man_test.sh --manual=MANUAL_PAGE --changelog=CHANGELOG. Exits 77 (skipped) when mandoc, groff or
# dpkg-parsechangelog is missing; HELLO_FACTORIAL_MANDOC names the mandoc to use (default: mandoc
# from the PATH).
set -u
# shellcheck source=shell/helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../shell/helpers.sh"
declare manual changelog
named_args "manual changelog" "$@"
page=$manual
mandoc=${HELLO_FACTORIAL_MANDOC:-mandoc}
for tool in "$mandoc:mandoc" groff:groff-base dpkg-parsechangelog:dpkg-dev; do
    if ! command -v "${tool%:*}" >/dev/null; then
        echo "SKIP: ${tool%:*} is not installed (Debian package ${tool##*:})"
        exit 77
    fi
done

quiet() {  # quiet COMMAND...: the command succeeds and prints nothing
    local report
    if ! report=$("$@" 2>&1) || [ -n "$report" ]; then
        echo "FAIL: $1: $report"
        exit 1
    fi
}
quiet "$mandoc" -T lint -W warning "$page"
quiet groff -ww -z -man "$page"
version=$(dpkg-parsechangelog -l "$changelog" -S Version)
released=$(date -u -d "@$(dpkg-parsechangelog -l "$changelog" -S Timestamp)" +%F)
expected=".TH HELLO-FACTORIAL 1 $released \"hello-factorial $version\" \"User Commands\""
title=$(grep '^\.TH ' "$page")
[ "$title" = "$expected" ] ||
    { printf 'FAIL: the title line is\n  %s\nnot\n  %s\n' "$title" "$expected"; exit 1; }
