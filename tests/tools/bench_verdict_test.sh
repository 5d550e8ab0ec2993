#!/usr/bin/env bash
# bench/run's verdicts on given figures, in a table; and figures it cannot judge, refused with no verdict.
# Usage: bench_verdict_test.sh --bench=bench/run
set -euo pipefail
# shellcheck source=shell/helpers.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../../shell/helpers.sh"
declare bench
named_args "bench" "$@"
make_work_dir

met=(--calls=21 --floor-calls=16 --instructions=108427 --floor-instructions=35300 --memory=1336
    --floor-memory=700)
# The verdict lines, in the order bench/run prints them.
lines=(syscalls instructions "peak memory")
out='' err=''
# STATUS:MISSED:SHOWN:CHANGES: with the figures met changed by CHANGES (arguments, split at ";"),
# bench/run exits STATUS, with only line MISSED (1 to 3, or 0 for none) missed, showing SHOWN.
while IFS=: read -r status missed shown changes; do
    IFS=';' read -r -a changes <<<"$changes"
    expect_status "$status" "$bench" --judge "${met[@]}" "${changes[@]}" || { failures=1; continue; }
    mapfile -t verdicts <<<"$out"
    [ ${#verdicts[@]} -eq 3 ] || note_failure "the verdicts on ${changes[*]} are not three lines: $out"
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
0:0::--calls=22;--instructions=125300;--memory=1800
1:1:7:--calls=23
1:1:7:--floor-calls=14
1:2:90001:--instructions=125301
1:2:90001:--floor-instructions=18426
1:3:1101:--memory=1801
1:3:1101:--floor-memory=235
EOF
# A figure that is not a count is nothing measured: no verdict, whatever the others.
while read -r change; do
    expect_status 2 "$bench" --judge "${met[@]}" "$change" || failures=1
done <<'EOF'
--calls=
--calls=many
--calls=-1
--floor-calls=1.5
--floor-calls=016
--instructions=1e5
--floor-instructions=
--memory=1.5
--floor-memory=x
--floor-memory=
EOF
expect_status 2 "$bench" --judge --calls=1 || failures=1
exit "$failures"
