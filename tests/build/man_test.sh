#!/usr/bin/env bash
# The manual page lints clean, is titled with the newest changelog entry, and shows the output.
# Usage: man_test.sh --manual=MANUAL_PAGE --changelog=CHANGELOG --expected-output=EXPECTED_OUTPUT
set -u
# shellcheck source=shell/helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../shell/helpers.sh"
declare manual changelog expected_output
named_args "manual changelog expected_output" "$@"
export LC_ALL=C
page=$manual
require_tool mandoc groff dpkg-parsechangelog

silent() {  # silent COMMAND...: the command succeeds and prints nothing
    local report
    if ! report=$("$@" 2>&1) || [ -n "$report" ]; then
        fail "$1: $report"
    fi
}
silent mandoc -T lint -W warning "$page"
silent groff -ww -z -man "$page"
version=$(dpkg-parsechangelog -l "$changelog" -S Version)
released=$(date -u -d "@$(dpkg-parsechangelog -l "$changelog" -S Timestamp)" +%F)
expected=".TH HELLO-FACTORIAL 1 $released \"hello-factorial $version\" \"User Commands\""
title=$(grep '^\.TH ' "$page")
[ "$title" = "$expected" ] ||
    fail "the title line is"$'\n'"  $title"$'\n'"not"$'\n'"  $expected"

# As a reader sees it: the page set as plain text, in lines too long to wrap, without overstriking.
shown=$(mandoc -T ascii -O width=1000 -- "$page" | sed -e 's/.\x08//g' -e 's/^ *//')
# shows LINE...: the page shows the lines one after the other.
shows() {
    local wanted
    wanted=$(printf '%s\n' "$@")
    [[ $'\n'$shown$'\n' == *$'\n'"$wanted"$'\n'* ]] ||
        fail "the manual page does not show, as $expected_output has it:"$'\n'"$wanted"
}
mapfile -t lines <"$expected_output"
shows '$ hello-factorial' "${lines[@]}"
shows '$ hello-factorial | wc -c' "$(wc -c <"$expected_output")"
for line in "${lines[@]}"; do
    [[ $shown == *\""$line"\"* ]] ||
        fail "the manual page does not quote the line of $expected_output: $line"
done
