#!/usr/bin/env bash
# link/make_startup_order's steps on small fixtures (fixtures/, beside this script), each output
# compared byte for byte:
#  - a trace in, the profile out: the fourteen functions run, in order, each named by the first of
#    its aliases, the code of every CPU vendor beside the one the run reached, and each string
#    function's variants grouped by instruction set;
#  - a profile into an empty layout: the whole run, in the order of the run, ten and more;
#  - a profile into another CPU's layout: its order kept, a name only this run has after the name
#    it follows in the run, a name the program no longer defines dropped;
#  - the same profile folded twice: the same file;
#  - the coverage check just under its threshold misses, just over it is met, each on one line;
# and on inputs that hold nothing to measure (a run of no function, a trace of garbage, a program
# it cannot run or whose build it cannot read), exit status 2 naming the input.
# Usage: make_startup_order_test.sh --tool=link/make_startup_order
set -euo pipefail
tests=$(dirname -- "${BASH_SOURCE[0]}")/..
# shellcheck source=shell/helpers.sh
source "$tests/../shell/helpers.sh"
declare tool
named_args "tool" "$@"
fixtures=$tests/tools/fixtures
make_work_dir
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}
same() {  # same WHAT EXPECTED ACTUAL
    diff -u -- "$2" "$3" || fail "$1"
}

"$tool" --profile "$fixtures/symbols" "$fixtures/trace" 0x1000 >"$work/profile"
{ grep '^run ' "$work/profile"; grep -v '^run ' "$work/profile" | LC_ALL=C sort; } >"$work/profile.sorted"
same "the profile of the trace" "$fixtures/profile.expected" "$work/profile.sorted"

: >"$work/empty.order"
"$tool" --fold "$fixtures/profile.expected" "$fixtures/symbols" "$work/empty.order" >"$work/from_nothing"
same "the fold into an empty layout" "$fixtures/from_nothing.expected" "$work/from_nothing"
"$tool" --fold "$fixtures/profile.expected" "$fixtures/symbols" "$fixtures/other_cpu.order" >"$work/other_cpu"
same "the fold into another CPU's layout" "$fixtures/other_cpu.expected" "$work/other_cpu"
"$tool" --fold "$fixtures/profile.expected" "$fixtures/symbols" "$work/other_cpu" >"$work/twice"
same "the same run folded twice" "$work/other_cpu" "$work/twice"

# expect STATUS ARGUMENT...: the tool with ARGUMENTs exits STATUS (expect_status), a status 2
# naming a file of the work directory.
out='' err=''
expect() {
    expect_status "$1" "$tool" "${@:2}" || failed=1
    [ "$1" -ne 2 ] || [[ $err == *"$work/"* ]] ||
        fail "make_startup_order ${*:2} does not name its input: $err"
}

# A run of 100 functions, and layouts naming 89 and 90 of them.
seq 100 | sed 's/^/run f/' >"$work/run_100"
for named in 89 90; do
    seq "$named" | sed 's/^/f/' >"$work/names_$named"
done
expect 1 --coverage "$work/names_89" "$work/run_100"
[[ $out == *': MISSED'$'\n''not named: f90 '* ]] || fail "a layout naming 89 % is not said to miss: $out"
expect 0 --coverage "$work/names_90" "$work/run_100"
[[ $out == *': met' && $out != *$'\n'* ]] || fail "a layout naming 90 % is not said to be met, alone: $out"

# Nothing to measure.
printf '%s\n' garbage >"$work/garbage"
printf '%s\n' 7ffff7fc1000 >"$work/elsewhere"
printf '#!/bin/sh\n' >"$work/no_build_record"
chmod +x -- "$work/no_build_record"
expect 2 --coverage "$work/names_90" "$work/empty.order"
expect 2 --coverage "$work/missing" "$work/run_100"
expect 2 --fold "$work/empty.order" "$fixtures/symbols" "$work/empty.order"
expect 2 --fold "$work/run_100" "$fixtures/symbols" "$work/empty.order"
expect 2 --fold "$fixtures/profile.expected" "$fixtures/symbols" "$work/missing"
expect 2 --profile "$fixtures/symbols" "$work/garbage" 0x1000
expect 2 --profile "$fixtures/symbols" "$work/elsewhere" 0x2000
expect 2 --profile "$work/garbage" "$fixtures/trace" 0x1000
expect 2 --profile "$work/empty.order" "$fixtures/trace" 0x1000
expect 2 --check "$work/names_90" "$work/missing"
expect 2 --check "$work/missing" "$work/no_build_record"
expect 2 --check "$work/names_90" "$work/no_build_record"
expect 2 --run "$work/no_build_record"
exit "$failed"
