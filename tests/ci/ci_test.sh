#!/usr/bin/env bash
# CI's own logic (.ci/lib.sh and the gates' checks), on fixtures: a control takes only its expected
# status, the interrupt traps fail the run, the layout's parts and their sum, the tmpdir gate's
# verdict, the workflow's steps as the presets list them, the comparison of two releases, and the
# roots gate's list of releases.
# Usage: ci_test.sh --ci=.ci
# shellcheck disable=SC2016,SC2317 # the inner shells expand their own; expect calls functions
set -euo pipefail
# shellcheck source=shell/helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../shell/helpers.sh"
declare ci
named_args "ci" "$@"
skip_unless_tool ninja ninja-build
make_work_dir
ci_dir=$(realpath -- "$ci")
# shellcheck source=.ci/lib.sh
source "$ci_dir/lib.sh"
# shellcheck source=.ci/gates/layout.sh
source "$ci_dir/gates/layout.sh"
# shellcheck source=.ci/gates/tmpdir.sh
source "$ci_dir/gates/tmpdir.sh"
# shellcheck source=.ci/gates/roots.sh
source "$ci_dir/gates/roots.sh"
failures=0
fail() {
    echo "FAIL: $*"
    failures=1
}
# status_of COMMAND...: prints COMMAND's exit status, run in a subshell with its output in out.
status_of() {
    local status=0
    ("$@") >"$work/out" 2>&1 || status=$?
    echo "$status"
}
expect() {  # expect STATUS WHAT COMMAND...
    local want=$1 what=$2 got
    shift 2
    got=$(status_of "$@")
    [ "$got" = "$want" ] || { fail "$what: exit $got, not $want"; cat -- "$work/out"; }
}

# A control passes on the status it expects alone: a check that cannot measure (2) fails a miss.
for case in "miss 1 0" "miss 0 1" "miss 2 1" "miss 3 1" "pass 0 0" "pass 1 1" "pass 2 1"; do
    read -r want check_status control_status <<<"$case"
    expect "$control_status" "control $want on a check that exits $check_status" \
        control "$want" "a check" sh -c 'exit "$1"' sh "$check_status"
    if [ "$control_status" -ne 0 ] && ! grep -q '^\.ci/run: a check: the check exited' "$work/out"; then
        fail "control $want on a check that exits $check_status: no closing line"
    fi
done

# A gate that fails ends with one line naming it and what failed, whether it says so itself or a
# command of it fails unguarded, even in a function, and the run goes on to the next gate; a gate
# that passes prints none.
tree=$work inside=
gate_about() { echo "what it checks"; }
gate_says() { echo "checked"; die "the thing is wrong"; }
gate_unguarded() { echo "checked"; unguarded_step; echo "went on"; }
unguarded_step() { sh -c 'exit 123'; }
gate_passes() { echo "checked"; false || true; }
# In a subshell, as .ci/run's output is: a redirection of the function alone ends before the gate's
# own exit does.
(run_gates says unguarded passes; echo "failed: ${failed[*]}") >"$work/gates.out" 2>&1
[ "$(tail -n 1 -- "$work/gates.out")" = "failed: says unguarded" ] ||
    fail "the gates that failed, not says and unguarded: $(tail -n 1 -- "$work/gates.out")"
for line in ".ci/run: gate says: the thing is wrong" \
    ".ci/run: gate unguarded: failed: sh -c 'exit 123' exited 123"; do
    # Each the last line of its gate: the next gate's starts with an empty line.
    grep -A1 -xF -- "$line" "$work/gates.out" | sed -n 2p | grep -qx '' ||
        fail "no closing line, or not the gate's last: $line"
done
[ "$(grep -c '^\.ci/run: ' "$work/gates.out")" -eq 2 ] ||
    fail "other closing lines than the two failing gates': $(grep '^\.ci/run: ' "$work/gates.out")"
! grep -q 'went on' "$work/gates.out" || fail "the unguarded gate went on after a command failed"

# An interrupted run fails, and goes no further.
for case in "INT 130" "TERM 143"; do
    read -r signal want <<<"$case"
    expect "$want" "a run sent SIG$signal" bash -c \
        'source "$1/lib.sh"; interrupt_traps; kill -s "$2" $$; echo "went on"; exit 0' \
        sh "$ci_dir" "$signal"
    ! grep -q 'went on' "$work/out" || fail "a run sent SIG$signal went on"
done

# The three parts of the layout's check together: the first that does not hold decides, so that
# each part's verdict counts.
for case in "0 0 0 0" "1 0 0 1" "0 1 0 1" "0 0 1 1" "2 0 0 2" "0 2 0 2" "0 0 2 2" "0 1 2 1"; do
    read -r applied covers saves want <<<"$case"
    expect "$want" "the layout's parts exiting $applied $covers $saves" bash -c '
        source "$1/gates/layout.sh"
        applied=$2 covers=$3 saves=$4
        layout_applied() { return "$applied"; }
        layout_covers() { return "$covers"; }
        layout_saves() { return "$saves"; }
        layout_holds build layout without' sh "$ci_dir" "$applied" "$covers" "$saves"
done

# The applied part, on a link line of a fixture build: the layout named, not just any layout.
build=$work/build
mkdir -- "$build"
link_line() {  # link_line OPTIONS: a build whose program's link passes OPTIONS
    printf 'rule link\n  command = c++ %s -o $out\nbuild hello-factorial: link\n' "$1" \
        >"$build/build.ninja"
}
link_line "-Wl,--gc-sections \"-Wl,--symbol-ordering-file=$work/it's a.order\""
expect 0 "the applied part, on the layout linked with" layout_applied "$build" "$work/it's a.order"
expect 1 "the applied part, on another layout" layout_applied "$build" "$work/other.order"
expect 1 "the applied part, on a layout whose name the linked one starts with" \
    layout_applied "$build" "$work/it's a"
link_line "-Wl,--symbol-ordering-file=$work/a.order"
expect 1 "the applied part, on a link that keeps unused sections" layout_applied "$build" "$work/a.order"
expect 2 "the applied part, on no build" layout_applied "$work/nowhere" "$work/a.order"

# The tmpdir gate's verdict names every test that is wrong, of either kind.
printf '%s\n' unit.a cli.b tools.c >"$work/labelled"
printf '%s\n' tools.c unit.a cli.b >"$work/failed_exact"
expect 0 "the tmpdir verdict, on the labelled tests failing" \
    tmpdir_verdict "$work/labelled" "$work/failed_exact"
[ ! -s "$work/out" ] || fail "the tmpdir verdict printed, with nothing wrong: $(cat -- "$work/out")"
printf '%s\n' unit.a build.d >"$work/failed_wrong"
expect 1 "the tmpdir verdict, on tests of both kinds wrong" \
    tmpdir_verdict "$work/labelled" "$work/failed_wrong"
for line in "passed without a work directory: cli.b" "passed without a work directory: tools.c" \
    "failed, though it makes none: build.d"; do
    grep -qxF -- "$line" "$work/out" || fail "the tmpdir verdict did not say: $line"
done

# A workflow is run as its steps in CMakePresets.json, each command on its own, stopping at the
# first that fails: a test step that exits non-zero, as an interrupted ctest does, fails it.
mkdir -- "$work/bin" "$work/project"
for tool in cmake ctest; do
    # The stand-ins log each call, and pass cmake's scripts (-P) to cmake.
    printf '#!/bin/sh\nfor a; do case $a in -P) exec %q "$@";; esac; done\necho "%s $*" >>%q\n%s\n' \
        "$(command -v cmake)" "$tool" "$work/calls" '[ "$1 $2" != "--preset $FAIL_PRESET" ]' \
        >"$work/bin/$tool"
    chmod +x -- "$work/bin/$tool"
done
cat >"$work/project/CMakePresets.json" <<'JSON'
{ "version": 6, "workflowPresets": [
  { "name": "other", "steps": [{ "type": "configure", "name": "other" }] },
  { "name": "w", "steps": [{ "type": "configure", "name": "c" }, { "type": "build", "name": "b" },
    { "type": "test", "name": "t" }, { "type": "build", "name": "b2" },
    { "type": "test", "name": "t2" }] } ] }
JSON
run_workflow() {  # run_workflow WORKFLOW FAIL_PRESET: WORKFLOW, the preset FAIL_PRESET failing
    : >"$work/calls"
    cd -- "$work/project" && PATH=$work/bin:$PATH FAIL_PRESET=$2 workflow "$1"
}
expect 0 "the workflow w" run_workflow w none
printf '%s\n' "cmake --preset c" "cmake --build --preset b" "ctest --preset t" \
    "cmake --build --preset b2" "ctest --preset t2" | diff -- - "$work/calls" ||
    fail "the workflow w did not run its steps, in order"
expect 1 "the workflow w, its first test step failing" run_workflow w t
[ "$(tail -n 1 -- "$work/calls")" = "ctest --preset t" ] || fail "the workflow w went on after a failed step"
expect 2 "a workflow the presets lack" run_workflow none none

# Two releases compared: the same bytes from two builds; never one file with itself.
printf 'a' >"$work/first"
printf 'a' >"$work/second"
printf 'b' >"$work/third"
expect 0 "two files of the same bytes" identical "$work/first" "$work/second"
expect 1 "two files of other bytes" identical "$work/first" "$work/third"
expect 1 "a file compared with itself" identical "$work/first" "$work/first"

# The roots gate fails on an empty list of releases: it would test nothing.
releases=()
expect 1 "the roots gate, with no release listed" gate_roots
grep -q '^\.ci/run: .*names no Debian release' "$work/out" ||
    fail "the roots gate's empty list: no closing line"

exit "$failures"
