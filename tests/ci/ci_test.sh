#!/usr/bin/env bash
# CI's own logic. The real .ci/run, .ci/lib.sh and shell/helpers.sh, in a fixture checkout whose
# gates stand in for the real ones: the tree it tests and how it says so, the gates' closing lines
# and the run's verdict and exit status, a selection it refuses, a gate's time limit, and a signal
# (INT, TERM or HUP), which must end every process of the run within seconds. Then, on stand-ins:
# the roots' verdict, the workflow's steps and the comparison of two releases.
# Usage: ci_test.sh --source=SOURCE_DIR
# shellcheck disable=SC2016 # the fixture's gates and the inner shells expand their own
set -euo pipefail
# shellcheck source=shell/helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../shell/helpers.sh"
declare source
named_args "source" "$@"
make_work_dir
source=$(realpath -- "$source")
export LC_ALL=C
ci_dir=$source/.ci
# shellcheck source=.ci/lib.sh
source "$ci_dir/lib.sh"

# The fixture checkout: .ci/run and what it sources, and a gate table of stand-ins.
checkout=$work/checkout
mkdir -p -- "$checkout/.ci/gates" "$checkout/shell"
cp -- "$source/.ci/run" "$source/.ci/lib.sh" "$source/.ci/workflow_steps.cmake" "$checkout/.ci/"
cp -- "$source/shell/helpers.sh" "$checkout/shell/"
printf '%s\n' "# stand-ins" \
    "passes   -  60  a gate that passes" \
    "says     -  60  a gate that fails, saying why" \
    "breaks   -  60  a gate whose command fails unguarded" \
    "sees     -  60  a gate that prints the tree it tests" \
    "slow     -  2   a gate that runs past its time limit" \
    "lingers  -  60  a gate that leaves processes running, one of which ignores SIGTERM" \
    "rooted   root 60  a gate that needs root" >"$checkout/.ci/gates.txt"
gate() {  # gate NAME BODY: the stand-in gate NAME
    printf 'gate_%s() {\n%s\n}\n' "$1" "$2" >"$checkout/.ci/gates/$1.sh"
}
gate passes 'echo "checked"'
gate says 'echo "checked"; die "the thing is wrong"'
gate breaks 'echo "checked"; sh -c "exit 123"; echo "went on"'
gate sees 'cat tracked; [ ! -e untracked ] || echo "sees untracked"'
gate slow 'sleep 30 & echo "$!" >"$run_work/../slow.pids"; wait'
gate lingers 'echo "$PPID $$" >"$run_work/../lingers.group"
    sleep 300 & echo "$!" >"$run_work/../lingers.pids"
    bash -c "trap \"\" TERM; sleep 300" & echo "$!" >>"$run_work/../lingers.pids"; wait'
gate rooted 'echo "as root"'
echo "committed" >"$checkout/tracked"
git -C "$checkout" init -q
git -C "$checkout" add -A
git -C "$checkout" -c user.name=t -c user.email=t@localhost commit -q -m fixture

# ci STATUS WHAT ARGUMENT...: .ci/run ARGUMENT... in the fixture exits STATUS; its output in out.
ci() {
    local want=$1 what=$2 status=0
    shift 2
    (cd -- "$checkout" && TMPDIR=$work/tmp timeout 60 bash .ci/run "$@") >"$work/out" 2>&1 </dev/null ||
        status=$?
    [ "$status" -eq "$want" ] || { cat -- "$work/out"; note_failure "$what: exit $status, not $want"; }
}
# said WHAT LINE...: out has each LINE.
said() {
    local what=$1 line
    shift
    for line; do
        grep -qxF -- "$line" "$work/out" || { cat -- "$work/out"; note_failure "$what: did not say: $line"; }
    done
}
# last WHAT LINE: LINE is the last line of out.
last() {
    [ "$(tail -n 1 -- "$work/out")" = "$2" ] || { cat -- "$work/out"; note_failure "$1: the last line is not: $2"; }
}
mkdir -- "$work/tmp"

# The verdict: each failing gate ends with one line naming it and what failed, the run goes on,
# and its last line names those that failed.
ci 1 "a run with failing gates" passes says breaks passes
said "a run with failing gates" ".ci/run: gate says: the thing is wrong" \
    ".ci/run: gate breaks: failed: sh -c \"exit 123\" exited 123"
last "a run with failing gates" ".ci/run: failed: says breaks (2 of 4 gates)"
[ "$(grep -c '^\.ci/run: ' -- "$work/out")" -eq 3 ] || note_failure "other closing lines than three"
! grep -q 'went on' -- "$work/out" || note_failure "the unguarded gate went on after a command failed"
ci 0 "a run whose gates pass" passes passes
last "a run whose gates pass" ".ci/run: passed: passes passes"

# The tree: HEAD while tracked files are as committed, even with the index out of date; else the
# work tree's tracked files, as it says. Untracked files are named, and no gate sees them.
git -C "$checkout" status -s >/dev/null
touch -d '2000-01-01' -- "$checkout/tracked"
ci 0 "a run with the index out of date" sees
said "a run with the index out of date" "== every gate tests HEAD, $(git -C "$checkout" rev-parse HEAD)" "committed"
echo "changed" >"$checkout/tracked"
touch -- "$checkout/untracked"
ci 0 "a run with changes" sees
said "a run with changes" "changed" "== left out, as git does not track them (git add them to test them):" \
    "   untracked"
grep -q '^== uncommitted changes to tracked files: every gate tests the work tree' -- "$work/out" ||
    note_failure "a run with changes did not say that it tests the work tree"
! grep -q 'sees untracked' -- "$work/out" || note_failure "a gate saw an untracked file"
git -C "$checkout" diff --cached --quiet || note_failure "the run changed the index"
git -C "$checkout" checkout -q -- tracked
rm -- "$checkout/untracked"

# What it refuses, with a line saying why.
ci 1 "an unknown gate" passes nosuch
last "an unknown gate" ".ci/run: no such gate: 'nosuch' (.ci/run --list names them)"
if [ "$(id -u)" -ne 0 ]; then
    ci 1 "a gate that needs root, not as root" rooted
    last "a gate that needs root, not as root" ".ci/run: these gates need root: rooted"
    ci 1 "a whole run, not as root"
    grep -q '^\.ci/run: a whole run makes a fresh root of each Debian release, which needs root' -- "$work/out" ||
        note_failure "a whole run not as root: no line saying why it is refused"
fi
cp -- "$checkout/.ci/gates.txt" "$work/gates.txt"
echo "# none" >"$checkout/.ci/gates.txt"
ci 1 "an empty gate table" --list
last "an empty gate table" ".ci/run: no gate to list: $checkout/.ci/gates.txt lists none"
ci 1 "a run of an empty gate table"
last "a run of an empty gate table" ".ci/run: no gate to run: $checkout/.ci/gates.txt lists none"
cp -- "$work/gates.txt" "$checkout/.ci/gates.txt"

# A gate past its time limit is stopped, with all it started, and fails.
ci 1 "a gate past its time limit" slow passes
said "a gate past its time limit" ".ci/run: gate slow: ran past its time limit of 2 s, and was stopped"
last "a gate past its time limit" ".ci/run: failed: slow (1 of 2 gates)"
if alive "$(cat -- "$work/tmp/slow.pids")"; then note_failure "the slow gate's sleep outlived it"; fi

# A signal ends the run within seconds, and every process of it, with a line saying so.
for case in "INT 130" "TERM 143" "HUP 129"; do
    read -r signal want <<<"$case"
    rm -f -- "$work/tmp/lingers.pids"
    # Job control, so that the run, started in the background, takes SIGINT.
    set -m
    (cd -- "$checkout" && TMPDIR=$work/tmp exec bash .ci/run lingers passes) >"$work/out" 2>&1 </dev/null &
    run=$!
    set +m
    for _ in $(seq 300); do
        [ "$(grep -c '' -- "$work/tmp/lingers.pids" 2>/dev/null)" != 2 ] || break
        sleep 0.1
    done
    kill -s "$signal" "$run"
    status=0
    for _ in $(seq 200); do alive "$run" || break; sleep 0.1; done
    if alive "$run"; then
        kill -KILL -- "-$run"
        note_failure "SIG$signal: the run was still going 20 s later"
    fi
    wait "$run" || status=$?
    [ "$status" -eq "$want" ] || note_failure "SIG$signal: the run exited $status, not $want"
    last "SIG$signal" ".ci/run: ended by SIG$signal during gate lingers, which was stopped"
    while read -r pid; do
        if alive "$pid"; then
            kill -KILL "$pid"
            note_failure "SIG$signal: a process of the gate outlived the run"
        fi
    done <"$work/tmp/lingers.pids"
done

# SIGKILL, which no program can take, ends the gate's timeout and shell with the run.
rm -f -- "$work/tmp/lingers.group"
(cd -- "$checkout" && TMPDIR=$work/tmp exec bash .ci/run lingers) >"$work/out" 2>&1 </dev/null &
run=$!
for _ in $(seq 300); do [ ! -s "$work/tmp/lingers.group" ] || break; sleep 0.1; done
kill -KILL "$run"
{ wait "$run"; } 2>/dev/null || true
read -r -a group <"$work/tmp/lingers.group"
for _ in $(seq 50); do alive "${group[0]}" || alive "${group[1]}" || break; sleep 0.1; done
for pid in "${group[@]}"; do
    if alive "$pid"; then
        kill -KILL "$pid"
        note_failure "SIGKILL: the gate's timeout or shell outlived the run"
    fi
done
while read -r pid; do kill -KILL "$pid" 2>/dev/null || true; done <"$work/tmp/lingers.pids"

# The roots, on stand-ins: a failure inside a root, or in making it, fails the run, naming the
# release; a list of none is refused.
mkdir -- "$work/bin"
printf '#!/bin/sh\ncase $2 in nomirror) exit 1 ;; esac\nmkdir -p "$3/etc/apt/apt.conf.d"\n' \
    >"$work/bin/mmdebstrap"
printf '#!/bin/sh\ncase $* in *root-bad*) exit 1 ;; esac\n' >"$work/bin/unshare"
chmod +x -- "$work/bin/mmdebstrap" "$work/bin/unshare"
printf 'sudo apt-get update && sudo apt-get install a \\\n    b\n' >"$checkout/CONTRIBUTING.md"
roots() {  # roots STATUS WHAT SUITE...: run_in_roots SUITE... exits STATUS
    local want=$1 what=$2 status=0 run_work
    shift 2
    run_work=$(mktemp -d -p "$work")
    PATH=$work/bin:$PATH bash -c 'cd -- "$1" && source .ci/lib.sh && ci_dir=$PWD/.ci work=$2 tree=$PWD &&
        shift 2 && run_in_roots "$@"' bash "$checkout" "$run_work" "$@" >"$work/out" 2>&1 || status=$?
    [ "$status" -eq "$want" ] || { cat -- "$work/out"; note_failure "$what: exit $status, not $want"; }
}
roots 1 "roots, one failing inside" good bad other
last "roots, one failing inside" ".ci/run: failed in the fresh root of: bad"
said "roots, one failing inside" "good, as root: apt-get update && apt-get install a b "
roots 1 "roots, one not made" good nomirror
last "roots, one not made" ".ci/run: failed in the fresh root of: nomirror"
roots 0 "roots, all passing" good
last "roots, all passing" ".ci/run: every gate passed in a fresh root of: good"
roots 1 "roots, none listed"
last "roots, none listed" ".ci/run: releases, at the top of .ci/run, names no Debian release"

# A workflow is run as its steps in CMakePresets.json, each command on its own, stopping at the
# first that fails: a test step that exits non-zero, as an interrupted ctest does, fails it.
(
    mkdir -- "$work/wbin" "$work/project"
    for tool in cmake ctest; do
        # The stand-ins log each call, and pass cmake's scripts (-P) to cmake.
        printf '#!/bin/sh\nfor a; do case $a in -P) exec %q "$@";; esac; done\necho "%s $*" >>%q\n%s\n' \
            "$(command -v cmake)" "$tool" "$work/calls" '[ "$1 $2" != "--preset $FAIL_PRESET" ]' \
            >"$work/wbin/$tool"
        chmod +x -- "$work/wbin/$tool"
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
        (cd -- "$work/project" && PATH=$work/wbin:$PATH FAIL_PRESET=$2 workflow "$1") >/dev/null 2>&1
    }
    status=0
    run_workflow w none || note_failure "the workflow w failed"
    printf '%s\n' "cmake --preset c" "cmake --build --preset b" "ctest --preset t" \
        "cmake --build --preset b2" "ctest --preset t2" | diff -- - "$work/calls" ||
        note_failure "the workflow w did not run its steps, in order"
    run_workflow w t || status=$?
    [ "$status" -eq 1 ] || note_failure "the workflow w, its first test step failing: status $status, not 1"
    [ "$(tail -n 1 -- "$work/calls")" = "ctest --preset t" ] || note_failure "the workflow w went on after a failed step"
    status=0
    run_workflow none none || status=$?
    [ "$status" -eq 2 ] || note_failure "a workflow the presets lack: status $status, not 2"

    # Two releases compared: the same bytes from two builds; never one file with itself.
    printf 'a' >"$work/first"
    printf 'a' >"$work/second"
    printf 'b' >"$work/third"
    identical "$work/first" "$work/second" >/dev/null || note_failure "two files of the same bytes differ"
    if identical "$work/first" "$work/third" >/dev/null 2>&1; then note_failure "two files of other bytes agree"; fi
    if (identical "$work/first" "$work/first") >/dev/null 2>&1; then note_failure "a file agrees with itself"; fi
    exit "$failures"
) || failures=1
exit "$failures"
