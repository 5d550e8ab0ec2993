#!/usr/bin/env bash
# bench/run --page-faults measuring: on two stand-ins that fault a known number of pages apart, the
# saving it reports is theirs, a saving met exits 0, and a saving missed (none, or a loss) says
# MISSED and exits 1. Some 4000 runs: label slow, for the release workflow.
# Usage: bench_page_faults_test.sh --bench=bench/run --light=PROGRAM --heavy=PROGRAM --pages=N
set -euo pipefail
# shellcheck source=shell/helpers.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../../shell/helpers.sh"
declare bench light heavy pages
named_args "bench light heavy pages" "$@"
skip_unless_tool "${CC:-gcc}" gcc
make_work_dir
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

# verdict WITH WITHOUT STATUS: sets line to bench/run's verdict, having checked its exit status.
line=
verdict() {
    local status=0
    line=$("$bench" --page-faults "$1" "$2" "$work") || status=$?
    echo "$line"
    [ "$status" -eq "$3" ] || fail "bench/run exited $status, not $3"
}

verdict "$light" "$heavy" 0
saving=$(awk '{ print $3 }' <<<"$line")
# A few faults either way: the stand-ins' own start-up.
if [ "$saving" -lt $((pages - 4)) ] || [ "$saving" -gt $((pages + 4)) ]; then
    fail "a saving of $pages pages measured as $saving"
fi
[[ $line == *': met' ]] || fail "a saving met is not said to be"
verdict "$heavy" "$heavy" 1
[[ $line == *': MISSED' ]] || fail "no saving is not said to be a miss"
verdict "$heavy" "$light" 1
[[ $line == *': MISSED' ]] || fail "a loss is not said to be a miss"
exit "$failed"
