#!/usr/bin/env bash
# The README's example of a run shows the output as EXPECTED_OUTPUT holds it: the lines after
# "$ hello-factorial" in its first console block, up to the block's end.
# Usage: readme_test.sh --readme=README --expected-output=EXPECTED_OUTPUT
set -euo pipefail
# shellcheck source=shell/helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../shell/helpers.sh"
declare readme expected_output
named_args "readme expected_output" "$@"
export LC_ALL=C
readable "$readme" "$expected_output"

shown=$(awk '
    /^```console$/ && !done { inside = 1; next }
    inside && /^```$/ { inside = 0; done = 1 }
    inside && ran { print }
    inside && $0 == "$ hello-factorial" { ran = 1 }' "$readme")
[ -n "$shown" ] || fail "$readme has no console block running \"\$ hello-factorial\""
if [ "$shown" != "$(cat -- "$expected_output")" ]; then
    fail "$(printf 'the example in %s shows\n%s\nwhere %s holds\n%s\n' \
        "$readme" "$shown" "$expected_output" "$(cat -- "$expected_output")")
where the output is meant to change, update the example in $readme to match"
fi
echo "$readme shows the output of $expected_output"
