#!/usr/bin/env bash
# Runs one test and applies the project's skip rule. A test exits 77 when this machine lacks what it
# needs and says why on a "SKIP: " line. The reason is logged for the summary CTest prints after the
# run; under CI (CI set and not "false"), which installs every tool, a skip is a failure.
# Usage: run_test.sh SKIP_LOG NAME COMMAND...
set -u
log=$1 name=$2
shift 2
output=$(mktemp) || { echo "FAIL: $name: cannot make a file for its output in ${TMPDIR:-/tmp}"; exit 1; }
trap 'rm -f -- "$output"' EXIT
# A file system with no room left takes the file but not what the test says.
if ! { printf 'probe\n' >"$output" && [ -s "$output" ]; }; then
    echo "FAIL: $name: cannot write its output in ${TMPDIR:-/tmp}"
    exit 1
fi

"$@" >"$output" 2>&1
status=$?
cat "$output"
[ "$status" -eq 77 ] || exit "$status"

reason=$(sed -n 's/^SKIP: //p' "$output" | head -1)
if [ -n "${CI:-}" ] && [ "$CI" != false ]; then
    echo "FAIL: skipped under CI, where nothing may be: ${reason:-no reason given}"
    exit 1
fi
echo "$name: ${reason:-no reason given}" >>"$log"
exit 77
