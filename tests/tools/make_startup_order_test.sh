#!/usr/bin/env bash
# link/make_startup_order's steps on small fixtures (fixtures/, beside this script), each output
# compared byte for byte:
#  - a trace in, the profile out: the functions run, in order, the code of every CPU vendor beside
#    the one the run reached, and each string function's variants grouped by instruction set;
#  - a profile into an empty layout: the whole run;
#  - a profile into another CPU's layout: its order kept, a name only this run has after the name
#    it follows in the run, a name the program no longer defines dropped;
#  - the same profile folded twice: the same file;
#  - the coverage check just under its threshold fails, and just over it passes.
# Usage: make_startup_order_test.sh --tool=link/make_startup_order
set -euo pipefail
tests=$(dirname "${BASH_SOURCE[0]}")/..
# shellcheck source=shell/helpers.sh
source "$tests/../shell/helpers.sh"
declare tool
named_args "tool" "$@"
fixtures=$tests/tools/fixtures
work=$(mktemp -d) || { echo "FAIL: cannot make a work directory in ${TMPDIR:-/tmp}"; exit 1; }
trap 'rm -rf -- "$work"' EXIT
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

# A run of 100 functions, and layouts naming 89 and 90 of them.
seq 100 | sed 's/^/run f/' >"$work/run_100"
for named in 89 90; do
    seq "$named" | sed 's/^/f/' >"$work/names_$named"
done
if "$tool" --coverage "$work/names_89" "$work/run_100"; then
    fail "the coverage check passed a layout naming 89 % of a run"
fi
"$tool" --coverage "$work/names_90" "$work/run_100" ||
    fail "the coverage check failed a layout naming 90 % of a run"
exit "$failed"
