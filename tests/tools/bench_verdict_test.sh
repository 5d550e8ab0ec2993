#!/usr/bin/env bash
# bench/run's verdicts on given figures, in a table: all met, each at its limit, each missed alone
# by a step, judged unrounded, a wall time judged on the median of its rounds; and figures it
# cannot judge, each refused with status 2 and no verdict.
# Usage: bench_verdict_test.sh --bench=bench/run
set -euo pipefail
# shellcheck source=shell/helpers.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../../shell/helpers.sh"
declare bench
named_args "bench" "$@"
make_work_dir

met=(--floor="1.12 1.11 1.13" --dynamic="0.35 0.34 0.36" --syscalls=21 --memory=1172 --peer-memory=3396)
# The verdict lines, in the order bench/run prints them.
lines=("wall time" "wall time" syscalls "peak memory")
out='' err=''
# STATUS:MISSED:SHOWN:CHANGES: with the figures met changed by CHANGES (arguments, split at ";"),
# bench/run exits STATUS, with only line MISSED (1 to 4, or 0 for none) missed, showing SHOWN.
while IFS=: read -r status missed shown changes; do
    IFS=';' read -r -a changes <<<"$changes"
    expect_status "$status" "$bench" --judge "${met[@]}" "${changes[@]}" || { failures=1; continue; }
    mapfile -t verdicts <<<"$out"
    [ ${#verdicts[@]} -eq 4 ] || note_failure "the verdicts on ${changes[*]} are not four lines: $out"
    for i in "${!lines[@]}"; do
        line=${verdicts[i]:-}
        [[ $line == "${lines[i]}"* ]] || note_failure "verdict $((i + 1)) is not on ${lines[i]}: $line"
        if [ "$((i + 1))" -eq "$missed" ]; then
            [[ $line == *": MISSED" ]] || note_failure "${changes[*]} is not said to miss: $line"
            read -r -a words <<<"${line:13}"
            [ "${words[0]}" = "$shown" ] || note_failure "${changes[*]} is shown as ${words[0]}: $line"
        else
            [[ $line == *": met" ]] || note_failure "${changes[*]} is said to miss: $line"
        fi
    done
done <<'EOF'
0:0::
0:0::--floor=1.40;--dynamic=0.60;--syscalls=24;--memory=600;--peer-memory=1000
1:1:1.41:--floor=1.41 1.39 1.41
1:1:1.41:--floor=1.00 1.41 1.41
1:1:1.41:--floor=1.41 1.41 0.50
1:1:1.41:--floor=1.41
1:1:1.40:--floor=1.4049 1.4049 1.4049
1:1:1.40:--floor=1.4000001 1.4000001
1:2:0.61:--dynamic=0.61
1:2:0.61:--dynamic=0.60 0.62
1:3:25:--syscalls=25
1:4:0.60:--memory=601;--peer-memory=1000
1:4:0.60:--memory=6049;--peer-memory=10000
1:4:0.60:--memory=6000001;--peer-memory=10000000
1:4:1.00:--memory=3396
EOF
# A figure missing or not a number is nothing measured: no verdict, whatever the others.
while read -r change; do
    expect_status 2 "$bench" --judge "${met[@]}" "$change" || failures=1
done <<'EOF'
--floor=
--floor=1 x
--floor=1.2.3
--dynamic=-0.5
--dynamic=nan
--syscalls=
--syscalls=many
--syscalls=-1
--memory=1.5
--peer-memory=0
--peer-memory=
EOF
expect_status 2 "$bench" --judge --floor=1.1 || failures=1
exit "$failures"
