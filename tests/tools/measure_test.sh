#!/usr/bin/env bash
# The measuring tools on stand-ins that end at once (ending_standin.c): a run that exits 0 is
# measured; a run that exits 3 or is killed by a signal is not, and the tool exits 2 naming it,
# printing no figure: link/trace_startup in each of its modes, and bench/run's figures, each as its
# full run measures them, and its page faults.
# Usage: measure_test.sh --bench=bench/run --standin=ending_standin.c
set -euo pipefail
# shellcheck source=shell/helpers.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../../shell/helpers.sh"
declare bench standin
named_args "bench standin" "$@"
cc=${CC:-gcc}
skip_unless_tool "$cc" gcc
skip_unless_tool strace strace
make_work_dir
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

# The stand-ins and bench/run's tools, built side by side.
mkdir -- "$work/tools"
"$bench" --tools "$work/tools" &
builds=("$!")
for ending in exits_0:-DSTATUS=0 exits_3:-DSTATUS=3 killed:-DSTATUS=0\ -DTRAP; do
    read -r -a options <<<"${ending#*:}"
    "$cc" -static -nostdlib -O2 -fcf-protection=none "${options[@]}" -o "$work/${ending%%:*}" "$standin" &
    builds+=("$!")
done
for build in "${builds[@]}"; do
    wait "$build" || { echo "FAIL: cannot build the stand-ins and the tools"; exit 1; }
done

# expect STATUS COMMAND...: COMMAND, within a time limit, exits STATUS (expect_status), a status 2
# naming the stand-in.
out='' err=''
expect() {
    expect_status "$1" timeout 10 "${@:2}" || failed=1
    [ "$1" -ne 2 ] || [[ $err == *"$work/"* ]] || fail "${*:2} does not name what it ran: $err"
}

# The tracer: the addresses of the three instructions of a run, or how many there are, or how
# many are CPUID.
tracer=$work/tools/trace_startup
expect 0 "$tracer" "$work/exits_0"
[ "$(wc -l <<<"$out")" -eq 3 ] || fail "the trace of three instructions is not three lines: $out"
expect 0 "$tracer" --instructions "$work/exits_0"
[ "$out" = 3 ] || fail "a run of three instructions counted as $out"
expect 0 "$tracer" --cpuid "$work/exits_0"
[ "$out" = 0 ] || fail "a run with no CPUID counted $out"
for mode in --instructions --cpuid; do
    for standin in exits_3 killed missing; do
        expect 2 "$tracer" "$mode" "$work/$standin"
    done
done
# Its addresses are printed as they run, but a failed run still fails.
status=0
"$tracer" "$work/exits_3" >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "the trace of a run that exits 3 exited $status, not 2"

# bench/run's figures: a count for the run that exits 0; no figure, and status 2, for the others.
for what in instructions cpuid syscalls memory; do
    expect 0 "$bench" --measure "$what" "$work/exits_0" "$work/tools"
    [[ $out =~ ^[0-9]+$ ]] || fail "bench/run --measure $what printed \"$out\", not a count"
    for standin in exits_3 killed; do
        expect 2 "$bench" --measure "$what" "$work/$standin" "$work/tools"
    done
done
# The page faults of a run that fails.
expect 2 "$bench" --page-faults "$work/exits_3" "$work/exits_0" "$work/copies"
exit "$failed"
