#!/usr/bin/env bash
# The README's first console block after "$ hello-factorial" shows what the built program writes;
# judged against the program, so that each test of a changed output names its own file to update.
# Usage: readme_test.sh --readme=README --program=PROGRAM
set -euo pipefail
# shellcheck source=shell/helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../shell/helpers.sh"
declare readme program
named_args "readme program" "$@"
export LC_ALL=C
readable "$readme"
runnable "$program"

shown=$(awk '
    /^```console$/ && !done { inside = 1; next }
    inside && /^```$/ { inside = 0; done = 1 }
    inside && ran { print }
    inside && $0 == "$ hello-factorial" { ran = 1 }' "$readme")
[ -n "$shown" ] || fail "$readme has no console block running \"\$ hello-factorial\""
# What it says on standard error, if anything, stands in the log above.
written=$("$program" </dev/null) || usage_error "$program exits $?: its output is not known"
if [ "$shown" != "$written" ]; then
    fail "$(printf 'the example in %s shows\n%s\nwhere %s writes\n%s\n' \
        "$readme" "$shown" "$program" "$written")
where the output is meant to change, update the example in $readme to match"
fi
echo "$readme shows what $program writes"
