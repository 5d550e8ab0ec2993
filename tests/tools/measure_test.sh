#!/usr/bin/env bash
# bench/run and bench/runs.c on stand-ins (standin.c) whose true figures are known, side by side.
# Usage: measure_test.sh --bench=bench/run --standin=standin.c --expected-output=EXPECTED_OUTPUT
# shellcheck disable=SC2317,SC2329 # the checks are called through beside
set -euo pipefail
# shellcheck source=shell/helpers.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../../shell/helpers.sh"
declare bench standin expected_output
named_args "bench standin expected_output" "$@"
bench=$(realpath -- "$bench")
make_work_dir
bin=$work/bin
mkdir -- "$bin"

# The stand-ins, NAME OPTIONS..., and runs, built side by side.
builds=()
while read -r name options; do
    read -r -a options <<<"$options"
    gcc -nostdlib -O2 "${options[@]}" -o "$bin/$name" "$standin" &
    builds+=("$!")
done <<'EOF'
floor -static-pie
typical -static-pie -DWRITES -DCALLS=4 -DFAILING=2 -DWORK=36500 -DPAGES=64
reads -static-pie -DWRITES -DCALLS=4 -DFAILING=2 -DWORK=36500 -DPAGES=64 -DREADS
works -static-pie -DWRITES -DCALLS=4 -DFAILING=2 -DWORK=54750 -DPAGES=64
touches -static-pie -DWRITES -DCALLS=4 -DFAILING=2 -DWORK=36500 -DPAGES=300
dynamic -static-pie -DPAGES=256 -DFREE
static -static
exits_3 -static-pie -DSTATUS=3
killed -static-pie -DTRAP
breaks -static-pie -DBREAKPOINT
hangs -static-pie -DHANG
forks -static-pie -DFORKS=0 -DSLEEPS
spawns -static-pie -DWRITES -DCALLS=2 -DWORK=36500 -DFORKS=10
EOF
gcc -std=c11 -O2 -Wall -Wextra -Werror -o "$bin/runs" "$(dirname -- "$bench")/runs.c" &
builds+=("$!")
for build in "${builds[@]}"; do
    wait "$build" || fail "cannot build the stand-ins and bench/runs.c"
done
cp -- /bin/true "$bin/true" # a dynamic program

# beside CHECK ARGUMENT...: runs CHECK beside the others, in a directory of its own, $check, which
# holds its TMPDIR, at an odd path: every file bench/run makes goes there and must be gone after.
checks=()
beside() {
    alone "$@" &
    checks+=("$!")
}
alone() {
    check=$work/check.${#checks[@]}
    work=$check
    export TMPDIR="$check/tmp d'ir"
    mkdir -- "$check" "$TMPDIR"
    "$@"
    exit "$failures"
}
out='' err=''
# running: succeeds while a process runs a program of $check.
running() {
    # find fails on the processes that end as it looks.
    [ -n "$(find /proc/[0-9]*/exe -maxdepth 0 -lname "${check//[][*?\\]/\\&}/*" 2>/dev/null)" ]
}
# gone WHAT: fails unless every process running a program of $check has ended within 5 s.
gone() {
    for _ in $(seq 100); do
        running || return 0
        sleep 0.05
    done
    note_failure "$1 left a process running"
}
# left_clean WHAT: nothing in TMPDIR after WHAT, and nothing of $check running.
left_clean() {
    [ -z "$(ls -A -- "$TMPDIR")" ] || note_failure "$1 left files in TMPDIR: $(ls -A -- "$TMPDIR")"
    gone "$1"
}

# full STATUS MISSED PROGRAM FLOOR [OPTION...]: bench/run OPTIONs --measure on a directory of PROGRAM
# as hello-factorial, FLOOR as the floor and dynamic as the dynamic build exits STATUS, with only
# the verdict on MISSED missed (- for none), or with status 2 naming the file MISSED; from a
# directory that holds a .valgrindrc, in an environment that would steer what it builds. It leaves
# the directory as it was.
full() {
    local status=$1 missed=$2 dir=$check/programs before line verdicts=0
    mkdir -- "$dir" "$check/odd 'cwd'"
    cp -- "$bin/$3" "$dir/hello-factorial"
    cp -- "$bin/$4" "$dir/floor"
    cp -- "$bin/dynamic" "$dir"
    echo linkage=static-pie >"$dir/build-record.txt"
    echo --collect-atstart=no >"$check/odd 'cwd'/.valgrindrc"
    mkdir -- "$check/headers"
    echo '#error from the caller' >"$check/headers/signal.h"
    before=$(ls -l --time-style=full-iso -- "$dir")
    cd -- "$check/odd 'cwd'"
    expect_status "$status" env CC=false CPATH="$check/headers" VALGRIND_OPTS=--collect-atstart=no \
        timeout 60 "$bench" "${@:5}" --measure "$dir" || failures=1
    [ "$before" = "$(ls -l --time-style=full-iso -- "$dir")" ] || note_failure "$3: the directory changed"
    left_clean "the full run on $3"
    if [ "$status" -eq 2 ]; then
        [[ $err == *"$dir/$missed"* ]] || note_failure "$3: its refusal does not name $missed: $err"
        [[ ${5:-} != --limit=* || $err == *"ran over ${5#--limit=} s"* ]] ||
            note_failure "$3: not said to run over ${5#--limit=} s: $err"
        return
    fi
    while read -r line; do
        case $line in
        *": met") ;;
        "$missed "*": MISSED") ;;
        *": MISSED") note_failure "$3: a verdict other than on $missed: $line" ;;
        *) continue ;;
        esac
        verdicts=$((verdicts + 1))
    done <<<"$out"
    [ "$verdicts" -eq 3 ] || note_failure "$3: not three verdicts: $out"
}
# table: the met run's rows hold each stand-in's calls, instructions and peak KiB.
table() {
    local name calls least most row
    full 0 - typical floor
    grep -qxF '(hello-factorial: static-pie)' <<<"$out" || note_failure "no linkage in the full run: $out"
    grep -q "^(on $(nproc) CPUs, .*, Linux $(uname -r), " <<<"$out" || note_failure "no machine in: $out"
    # NAME:CALLS:LEAST INSTRUCTIONS:MOST:LEAST KIB:MOST
    while IFS=: read -r name calls least most least_kib most_kib; do
        read -r -a row < <(grep -F -- "$name " <<<"$out" || true)
        if [ ${#row[@]} -lt 4 ] || [ "${row[-3]}" != "$calls" ] || ((row[-2] < least || row[-2] > most ||
            row[-1] < least_kib || row[-1] > most_kib)); then
            note_failure "the row of $name is not $calls calls, $least to $most instructions and" \
                "$least_kib to $most_kib KiB: ${row[*]}"
        fi
    done <<'EOF'
hello-factorial:6:73400:73600:256:288
C, two writes, static PIE (floor):1:0:20:0:32
C++, g++ -O2, dynamic:2:0:2000:1024:1056
EOF
}
beside table
# STATUS:MISSED:PROGRAM:FLOOR:OPTION: a full run's verdict; a step over a target is in bench_verdict.
while IFS=: read -r status missed program floor option; do
    beside full "$status" "$missed" "$program" "$floor" ${option:+"$option"}
done <<'EOF'
1:syscalls:reads:floor:
1:instructions:works:floor:
1:peak memory:touches:floor:
1:syscalls:spawns:floor:
2:floor:typical:static:
2:floor:typical:true:
2:hello-factorial:exits_3:floor:
2:hello-factorial:killed:floor:
2:hello-factorial:breaks:floor:
2:hello-factorial:hangs:floor:--limit=1
2:hello-factorial:hangs:floor:--limit=0.001
2:hello-factorial:forks:floor:--limit=1
EOF

# limited STATUS SAYS COMMAND...: COMMAND exits STATUS within 30 s, saying SAYS, and leaves nothing.
limited() {
    expect_status "$1" timeout 30 "${@:3}" || { failures=1; return; }
    [[ $err == *"$2"* ]] || note_failure "$* does not say $2: $err"
    left_clean "$*"
}
# signalled SIGNAL STATUS COMMAND...: COMMAND, sent SIGNAL once a program of $check runs, exits
# STATUS within 10 s, and leaves nothing running.
signalled() {
    local run status=0
    # A job's SIGINT is ignored unless it is set back.
    env --default-signal=INT "${@:3}" >"$check/out" 2>"$check/err" &
    run=$!
    for _ in $(seq 300); do
        ! running || break
        sleep 0.05
    done
    kill -"$1" "$run"
    for _ in $(seq 200); do
        kill -0 "$run" 2>/dev/null || break
        sleep 0.05
    done
    kill -0 "$run" 2>/dev/null && kill -KILL "$run" && note_failure "SIG$1 did not end ${*:3} within 10 s"
    wait "$run" || status=$?
    [ "$status" -eq "$2" ] || note_failure "ended by SIG$1, ${*:3} exited $status, not $2"
    gone "${*:3} ended by SIG$1"
}
# A child of a measured program, the sleep of a script that hangs, and a run whose runs is ended,
# die with the run.
runs_kill() {
    cp -- "$bin/forks" "$bin/hangs" "$check"
    cp -- /bin/sleep "$check/sleep"
    printf '#!/bin/sh\n"%s" 60\n' "$check/sleep" >"$check/hangs's script"
    chmod +x -- "$check/hangs's script"
    limited 0 '' "$bin/runs" 10 "$check/forks"
    limited 0 '' "$bin/runs" 10 --peak "$check/forks"
    [[ $out =~ ^[0-9]+$ ]] || note_failure "runs --peak printed \"$out\", not a count"
    limited 2 "ran over 0.5 s" "$bin/runs" 0.5 "$check/hangs's script"
    signalled TERM 143 "$bin/runs" 60 "$check/hangs"
    # Quietly: bash reports a job's SIGKILL.
    signalled KILL 137 "$bin/runs" 60 --peak "$check/hangs" 2>/dev/null
}
beside runs_kill
# What runs cannot run, or a limit it cannot keep, is refused: runs' message, or bench/run's own.
# SAYS|COMMAND, BIN standing for the stand-ins' directory and BENCH for bench/run.
while IFS='|' read -r says arguments; do
    read -r -a arguments <<<"$arguments"
    arguments=("${arguments[@]//BIN/$bin}")
    beside limited 2 "${says//BIN/$bin}" "${arguments[@]/#BENCH/$bench}"
done <<'EOF'
cannot run BIN/missing|BIN/runs 1 BIN/missing
cannot run BIN/missing|BIN/runs 1 --peak BIN/missing
usage: runs|BIN/runs 0.0009 BIN/hangs
usage: runs|BIN/runs 0.0000001 BIN/hangs
usage: runs|BIN/runs 1000001 BIN/hangs
usage: runs|BIN/runs 1x BIN/hangs
usage: runs|BIN/runs 1
did not exit 0|BIN/runs 1 BIN/exits_3
did not exit 0|BIN/runs 1 --peak BIN/exits_3
did not exit 0|BIN/runs 1 --peak BIN/killed
did not exit 0|BIN/runs 1 --peak BIN/breaks
ran over 0.5 s|BIN/runs 0.5 --peak BIN/hangs
ran over 0.001 s|BIN/runs 0.001 BIN/hangs
bench/run: --limit|BENCH --limit=0.0000001 --measure BIN
bench/run: --limit|BENCH --limit=0.0009 --measure BIN
bench/run: --limit|BENCH --limit=1000001 --measure BIN
bench/run: --limit|BENCH --limit=1.9x --measure BIN
bench/run: --limit|BENCH --limit= --measure BIN
bench/run: usage|BENCH --measure
bench/run: usage|BENCH 600
bench/run: cannot measure in BIN/missing|BENCH --measure BIN/missing
EOF

# ended SIGNAL: bench/run ended by SIGNAL as it measures says so, exits 128 + its number, and leaves
# nothing of its run.
ended() {
    local dir=$check/programs
    mkdir -- "$dir"
    cp -- "$bin/hangs" "$dir/hello-factorial"
    cp -- "$bin/floor" "$bin/dynamic" "$dir"
    signalled "$1" $((128 + $(kill -l "$1"))) "$bench" --limit=60 --measure "$dir"
    grep -qx "bench/run: ended by SIG$1" "$check/err" || note_failure "SIG$1 is not said: $(<"$check/err")"
    [ ! -s "$check/out" ] || note_failure "ended by SIG$1, bench/run printed $(<"$check/out")"
    left_clean "bench/run ended by SIG$1"
}
for signal in TERM INT HUP; do
    beside ended "$signal"
done

# The floor, bench/c_write.c, built as bench/run builds it, warning-free: the expected output.
floor() {
    local line_macros
    line_macros=$(output_macros "$expected_output")
    mapfile -t line_macros <<<"$line_macros"
    gcc -std=c11 -O2 -Wall -Wextra -Werror -static-pie "${line_macros[@]}" \
        -o "$check/floor" "$(dirname -- "$bench")/c_write.c" || fail "the floor does not build warning-free"
    "$check/floor" | cmp -- "$expected_output" - || fail "the floor does not write $expected_output"
}
beside floor
for pid in "${checks[@]}"; do
    wait "$pid" || failures=1
done
exit "$failures"
