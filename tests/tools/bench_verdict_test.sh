#!/usr/bin/env bash
# bench/run's judgement on given values, in tables: a verdict below, at and above its limit, at
# most and at least, judged unrounded; the median; the full run's verdicts and exit status, with
# each target missed alone; an empty run; and inputs it cannot measure, each named.
# Usage: bench_verdict_test.sh --bench=bench/run
set -euo pipefail
# shellcheck source=shell/helpers.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../../shell/helpers.sh"
declare bench
named_args "bench" "$@"
make_work_dir
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

# expect STATUS ARGUMENT...: bench/run with ARGUMENTs exits STATUS (expect_status).
out='' err=''
expect() { expect_status "$1" "$bench" "${@:2}" || failed=1; }

# A verdict: value, digits, way, limit; its exit status and the value it shows.
while read -r value digits way limit status shown; do
    expect "$status" --verdict figure "$value" "$digits" "$way" "$limit" "of something"
    read -r _ printed _ <<<"$out"
    [ "$printed" = "$shown" ] || fail "$value, to $digits decimals, is shown as $printed"
    [[ $out == *"of something, target ${way/_/ } $limit: "* ]] ||
        fail "the verdict on $value, $way $limit, reads: $out"
    case $status in
    0) [[ $out == *': met' ]] || fail "a target met is not said to be: $out" ;;
    1) [[ $out == *': MISSED' ]] || fail "a target missed is not said to be: $out" ;;
    esac
done <<'EOF'
2.99   2 at_most  3.00 0   2.99
3.00   2 at_most  3.00 0   3.00
3.0049 2 at_most  3.00 1   3.00
3.01   2 at_most  3.00 1   3.01
1      0 at_least 2    1      1
2      0 at_least 2    0      2
3      0 at_least 2    0      3
57718  0 at_most  70000 0 57718
70001  0 at_most  70000 1 70001
-3     0 at_least 2    1     -3
EOF
# No figure, or not a number, or no way of judging it: nothing measured.
expect 2 --verdict figure "" 0 at_most 3 "of something"
expect 2 --verdict figure 1.2.3 0 at_most 3 "of something"
expect 2 --verdict figure 1 0 below 3 "of something"

# The median: values, the median.
while IFS=: read -r line median; do
    read -r -a values <<<"$line"
    expect 0 --median "${values[@]}"
    [ "$out" = "$median" ] || fail "the median of $line is $median, not $out"
done <<'EOF'
3 1 2:2
2 3 1 5 4:3
1 2 3 4:2.5
7:7
1.120 1.110 1.123:1.120
10 9 100:10
:
EOF

# The full run's verdicts: figures all met, at their limits, and each missed alone, by one step.
met=(--wall="1.12 1.11 1.13" --with="34 34 34" --without="42 42 42" --instructions=87401
    --floor-instructions=29183 --syscalls=21 --memory=532 --peer-memory=1436)
# judged STATUS MISSED CHANGE...: the full run's verdicts on the figures met with CHANGEs; fails
# the test unless it exits STATUS with just the verdict MISSED (or none, "-") missed.
judged() {
    local want=$1 missed=$2 line what
    shift 2
    expect "$want" --judge "${met[@]}" "$@"
    [ "$(wc -l <<<"$out")" -eq 5 ] || fail "the full run's verdicts on $* are not five lines: $out"
    while read -r line; do
        what=${line:0:13}
        what=${what%"${what##*[! ]}"}
        if [ "$what" = "$missed" ]; then
            [[ $line == *': MISSED' ]] || fail "$what, with $*, is not said to be missed: $line"
        else
            [[ $line == *': met' ]] || fail "$what, with $*, is not said to be met: $line"
        fi
    done <<<"$out"
}
judged 0 -
judged 0 - --wall="1.30 1.30 1.31" --with="40 40 41" --instructions=99183 --syscalls=24 \
    --memory=600 --peer-memory=1000
judged 1 "wall time" --wall="1.31 1.29 1.31"
judged 1 "page faults" --with="34 41 41"
judged 1 "page faults" --with="42 42 42"
judged 1 "page faults" --with="43 43 43"
judged 1 instructions --instructions=99184
judged 1 syscalls --syscalls=25
judged 1 "peak memory" --memory=601 --peer-memory=1000
judged 1 "peak memory" --memory=6049 --peer-memory=10000
[[ ${out##*$'\n'} == "peak memory     0.60 "* ]] || fail "a ratio of 0.6049 is not shown as 0.60: $out"
# An empty run, or rounds that do not match, measured nothing.
expect 2 --judge "${met[@]}" --wall=
expect 2 --judge "${met[@]}" --with= --without=
expect 2 --judge "${met[@]}" --with="34 34"
expect 2 --judge "${met[@]}" --instructions=
expect 2 --judge "${met[@]}" --syscalls=many

# --page-faults on what it cannot run, or with nowhere to copy it: each named.
touch -- "$work/not executable"
mkdir -- "$work/a directory"
# PROGRAM:WITHOUT:DIR:what it must name
while IFS=: read -r program without dir named; do
    expect 2 --page-faults "$program" "$without" ${dir:+"$dir"}
    [[ $err == *"$named"* ]] ||
        fail "bench/run --page-faults $program $without $dir does not name $named: $err"
done <<EOF
$work/missing:$bench::$work/missing
$work/not executable:$bench::$work/not executable
$work/a directory:$bench::$work/a directory
$bench:$work/missing::$work/missing
$bench:$bench:$work/missing/copies:$work/missing/copies
EOF
expect 2 --page-faults "$bench"
exit "$failed"
