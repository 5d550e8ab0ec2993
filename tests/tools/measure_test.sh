#!/usr/bin/env bash
# bench/run's measuring, on stand-ins (standin.c) whose true figures are known:
#  - the system calls of two that make 5 and 105 calls (2 and 30 of them failing), and their exec;
#  - the peak memory of one that touches 256 pages more than another: 1024 KiB, give or take two;
#  - the wall time of one against itself, within 0.4 to 2.5 on a loaded machine, and of one
#    that sleeps 4 ms more, well over;
#  - the full run on three of them, the peers sleeping 1 and 4 ms so that even on a loaded machine
#    every target is met: the table holds each one's figures;
#  - every one of these paths on one that exits 3, one killed by a signal, one by the SIGTRAP a
#    tracer also stops on, and one that hangs, each run limited to 0.2 s: status 2, naming it, well
#    within 10 s;
#  - what it cannot run or measure in, named;
#  - the floor, bench/c_write.c, built as bench/run builds it, warning-free: the expected output.
# The checks run side by side.
# Usage: measure_test.sh --bench=bench/run --standin=standin.c --expected-output=EXPECTED_OUTPUT
# shellcheck disable=SC2317,SC2329 # the checks are called through beside
set -euo pipefail
# shellcheck source=shell/helpers.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../../shell/helpers.sh"
declare bench standin expected_output
named_args "bench standin expected_output" "$@"
make_work_dir
bin=$work/bin
mkdir -- "$bin"

# The stand-ins, NAME MACROS..., and bench/run's tools, each built once, by a run of its own, before
# the checks share them: all side by side.
"$bench" --measure memory /bin/true "$bin" >/dev/null &
builds=("$!")
"$bench" --measure wall 1 /bin/true /bin/true "$bin" >/dev/null &
builds+=("$!")
while read -r name macros; do
    read -r -a macros <<<"$macros"
    "${CC:-gcc}" -static -nostdlib -O2 "${macros[@]}" -o "$bin/$name" "$standin" &
    builds+=("$!")
done <<'EOF'
exits_0
calls_5 -DCALLS=5 -DFAILING=2
calls_105 -DCALLS=105 -DFAILING=30
sleeps -DSLEEP_MS=1
heavy -DPAGES=256 -DSLEEP_MS=4
exits_3 -DSTATUS=3
killed -DTRAP
breaks -DBREAKPOINT
hangs -DHANG
EOF
for build in "${builds[@]}"; do
    wait "$build" || fail "cannot build the stand-ins and bench/run's tools"
done

# beside CHECK ARGUMENT...: runs CHECK beside the others, in a work directory of its own.
checks=()
beside() {
    alone "$@" &
    checks+=("$!")
}
alone() {
    local work=$work/check.${#checks[@]}
    mkdir -- "$work"
    "$@"
    exit "$failures"
}

# measured ARGUMENT...: sets out to what bench/run --measure ARGUMENTs prints, with its tools in
# $bin, which must be a figure, within the time limit.
out='' err=''
measured() { expect_status 0 timeout 60 "$bench" --measure "$@" "$bin" || failures=1; }
# counted CALLS: a run of CALLS calls counts them and its exec.
counted() {
    measured syscalls "$bin/calls_$1"
    [ "$out" = $(($1 + 1)) ] || note_failure "a run of $1 calls and its exec counted as $out"
}
pages_apart() {
    local light
    measured memory "$bin/exits_0"
    light=$out
    measured memory "$bin/heavy"
    if ! [[ $light =~ ^[0-9]+$ && $out =~ ^[0-9]+$ ]] || (((out - light - 1024) ** 2 > 64)); then
        note_failure "256 pages more measured as $light against $out KiB"
    fi
}
# ratio MEANING PAIRS LOW HIGH PEER PROGRAM: PROGRAM's wall-time ratio to PEER, over PAIRS pairs, is
# between LOW and HIGH.
ratio() {
    measured wall "$2" "$5" "$6"
    LC_ALL=C awk -v r="$out" -v low="$3" -v high="$4" 'BEGIN { exit !(r + 0 >= low && r + 0 <= high) }' ||
        note_failure "$1: the ratio is $out, not between $3 and $4"
}
# full_dir PROGRAM: sets full to a directory of stand-ins for the full run: PROGRAM as
# hello-factorial, one that sleeps as the floor and the heavy one as the dynamic build; and
# bench/run's tools, as built.
full_dir() {
    full=$work/full
    mkdir -- "$full"
    cp -- "$bin/runs" "$full"
    cp -- "$bin/$1" "$full/hello-factorial"
    cp -- "$bin/sleeps" "$full/floor"
    cp -- "$bin/heavy" "$full/dynamic"
    printf 'linkage=static-pie\nlinker=lld\n' >"$full/build-record.txt"
}
# full_run: the full run, on stand-ins whose figures are known.
full_run() {
    local full row
    full_dir exits_0
    expect_status 0 timeout 60 "$bench" --measure all 5 "$full" || failures=1
    # NAME:SYSCALLS:LEAST KIB:MOST KIB of each row
    while IFS=: read -r name count least most; do
        read -r -a row < <(grep -F -- "$name " <<<"$out" || true)
        if [ ${#row[@]} -lt 4 ] || [ "${row[-3]}" != "$count" ] || ((row[-2] < least || row[-2] > most)); then
            note_failure "the full run's row of $name does not hold $count calls and $least to $most KiB:" \
                "${row[*]}"
        fi
    done <<'EOF'
hello-factorial:1:4:32
C, two writes, static PIE (floor):2:4:32
C++, g++ -O2, dynamic:2:1028:1056
EOF
    [[ $out == *"syscalls           1 calls, target at most 24: met"* ]] ||
        note_failure "the full run judges other calls than the program's: $out"
    [ "$(grep -c ': met$' <<<"$out")" -eq 4 ] || note_failure "the full run does not meet four targets: $out"
}
# refused NAMED ARGUMENT...: bench/run --measure ARGUMENTs, each run of a program limited to 0.2 s,
# exits 2 within 10 s, naming NAMED.
refused() {
    local named=$1
    shift
    expect_status 2 timeout 10 "$bench" --limit=0.2 --measure "$@" || exit 1
    [[ $err == *"$named"* ]] || note_failure "bench/run --measure $* does not name $named: $err"
}
# refused_full ENDING: the full run refuses a program that ends so.
refused_full() {
    local full
    full_dir "$1"
    expect_status 2 timeout 10 "$bench" --limit=0.2 --measure all 10 "$full" || exit 1
    [[ $err == *"$full/hello-factorial"* ]] || note_failure "the full run does not name what failed: $err"
}

beside counted 5
beside counted 105
beside pages_apart
beside ratio "a stand-in against itself" 50 0.4 2.5 "$bin/exits_0" "$bin/exits_0"
beside ratio "a sleep of 4 ms more" 15 2 1000 "$bin/exits_0" "$bin/heavy"
beside full_run
floor() {
    local line_macros
    line_macros=$(output_macros "$expected_output")
    mapfile -t line_macros <<<"$line_macros"
    "${CC:-gcc}" -std=c11 -O2 -Wall -Wextra -Werror -static-pie "${line_macros[@]}" \
        -o "$work/floor" "$(dirname -- "$bench")/c_write.c" || fail "the floor does not build warning-free"
    "$work/floor" | cmp -- "$expected_output" - || fail "the floor does not write $expected_output"
}
beside floor
for ending in exits_3 killed breaks hangs; do
    beside refused "$bin/$ending" syscalls "$bin/$ending" "$bin"
    beside refused "$bin/$ending" memory "$bin/$ending" "$bin"
    beside refused "$bin/$ending" wall 10 "$bin/exits_0" "$bin/$ending" "$bin"
    beside refused_full "$ending"
done
touch -- "$bin/not executable"
beside refused "$bin/missing" syscalls "$bin/missing" "$bin"
beside refused "$bin/not executable" memory "$bin/not executable" "$bin"
beside refused "$bin/missing" wall 10 "$bin/exits_0" "$bin/missing" "$bin"
beside refused "$bin/missing" all 10 "$bin/missing"
beside refused PAIRS wall 0 "$bin/exits_0" "$bin/exits_0" "$bin"
for pid in "${checks[@]}"; do
    wait "$pid" || failures=1
done
exit "$failures"
