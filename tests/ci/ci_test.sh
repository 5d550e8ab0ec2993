#!/usr/bin/env bash
# CI's own logic: the real .ci/run, .ci/lib.sh and shell/helpers.sh, in a fixture checkout whose
# gates stand in for the real ones, and on stand-ins for the tools a whole run takes.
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
# The release workflow runs this test with it set; the stand-ins log it where it is.
unset SOURCE_DATE_EPOCH
# shellcheck source=.ci/lib.sh
source "$source/.ci/lib.sh"
w=$(printf '%q' "$work")

# alive PID: the process PID runs, and has not merely ended unreaped (a zombie).
alive() {
    local stat
    stat=$(cat -- "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [ "${stat%% *}" != Z ]
}

# Interrupted, the test stops the fixture's run it started; killed, its group takes the fixture along.
fixture='' stubborn=''
# shellcheck disable=SC2317,SC2329 # at_exit calls it
stop_fixture() {
    local pid
    for pid in $fixture $stubborn; do kill -KILL -- "-$pid" "$pid" 2>/dev/null || true; done
}
at_exit stop_fixture
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# The fixture checkout: .ci/run and what it sources, and a gate table of stand-ins.
checkout=$work/checkout
mkdir -p -- "$checkout/.ci/gates" "$checkout/shell" "$checkout/packaging"
cp -- "$source/.ci/run" "$source/.ci/lib.sh" "$source/.ci/workflow_steps.cmake" "$checkout/.ci/"
cp -- "$source/shell/helpers.sh" "$checkout/shell/"
printf '%s\n' "git git" "mmdebstrap mmdebstrap" "no-such-tool no-such-package" \
    >"$checkout/packaging/tools.txt"
printf '%s\n' "# stand-ins" \
    "passes   -  60  a gate that passes" \
    "says     -  60  a gate that fails, saying why" \
    "breaks   -  60  a gate whose command fails unguarded" \
    "lacks    -  60  a gate whose tool is missing" \
    "exits    -  60  a gate that exits 3" "" \
    "sees     -  60  a gate that prints the tree it tests and its environment" \
    "slow     -  2   a gate that runs past its time limit, leaving a process that ignores SIGTERM" \
    "stubborn -  1   a gate that ignores SIGTERM past its time limit" \
    "lingers  -  60  a gate that leaves processes running, one of which ignores SIGTERM" \
    "unadded  -  60  a gate whose file git does not track" \
    "rooted   root 60  a gate that needs root" >"$checkout/.ci/gates.txt"
gate() {  # gate NAME BODY: the stand-in gate NAME
    printf 'gate_%s() {\n%s\n}\n' "$1" "$2" >"$checkout/.ci/gates/$1.sh"
}
gate passes 'echo "checked"'
gate says 'echo "checked"; die "the thing is wrong"'
gate breaks 'echo "checked"; sh -c "exit 123"; echo "went on"'
gate lacks 'cd / && require_tool no-such-tool; echo "went on"'
gate exits 'exit 3'
gate sees "cat tracked; [ ! -e untracked ] || echo 'sees untracked'
    echo \"parent \$(git log -1 --format=%P)\"; env >$w/env; echo \"\$run_dir\" >$w/run_dir"
gate slow "sleep 30 & echo \"\$!\" >$w/slow.pids
    bash -c 'trap \"\" TERM; sleep 30' & echo \"\$!\" >>$w/slow.pids; wait"
gate stubborn "trap '' TERM; touch $w/stubborn.started; sleep 30"
gate lingers "echo \"\$PPID \$\$\" >$w/lingers.group; echo \"\$run_dir\" >$w/lingers.run_dir
    sleep 300 & echo \"\$!\" >$w/lingers.pids
    bash -c 'trap \"\" TERM; sleep 300' & echo \"\$!\" >>$w/lingers.pids; wait"
gate rooted 'echo "as root"'
echo "committed" >"$checkout/tracked"
echo "ignored" >"$checkout/.gitignore"
git -C "$checkout" init -q
git -C "$checkout" add -A
git -C "$checkout" -c user.name=t -c user.email=t@localhost commit -q -m fixture
head=$(git -C "$checkout" rev-parse HEAD)
objects() { find "$1/.git/objects" -type f | LC_ALL=C sort; }

# ended STATUS WHAT: the run started in the background as fixture exits STATUS.
ended() {
    local status=0
    wait "$fixture" || status=$?
    fixture=
    [ "$status" -eq "$1" ] || { cat -- "$work/out"; note_failure "$2: exit $status, not $1"; }
}
# ci STATUS WHAT ARGUMENT...: .ci/run ARGUMENT... in the fixture, through the command in the array
# through, exits STATUS; its output in out.
through=()
ci() {
    (cd -- "$checkout" && exec "${through[@]}" timeout --foreground 60 bash .ci/run "${@:3}") >"$work/out" 2>&1 \
        </dev/null &
    fixture=$!
    ended "$1" "$2"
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
    [ "$(tail -n 1 -- "$work/out")" = "$2" ] ||
        { cat -- "$work/out"; note_failure "$1: the last line is not: $2"; }
}
# gone WHAT DIRECTORY: DIRECTORY, a run's, is gone within five seconds.
gone() {
    for _ in $(seq 50); do [ -e "$2" ] || return 0; sleep 0.1; done
    note_failure "$1: the run's directory outlived it: $2"
}

# A gate that ignores SIGTERM past its time limit is killed 10 s later; it runs beside the rest.
(cd -- "$checkout" && exec timeout --foreground 60 bash .ci/run stubborn) >"$work/stubborn.out" 2>&1 </dev/null &
stubborn=$!
for _ in $(seq 300); do [ ! -e "$work/stubborn.started" ] || break; sleep 0.1; done

# The verdict: each failing gate ends with one line naming it and what failed, the run goes on,
# and its last line names those that failed.
ci 1 "a run with failing gates" passes says breaks lacks exits passes
said "a run with failing gates" "== gate says: a gate that fails, saying why" \
    ".ci/run: gate says: the thing is wrong" ".ci/run: gate breaks: failed: sh -c \"exit 123\" exited 123" \
    ".ci/run: gate lacks: missing no-such-tool (Debian package no-such-package)" \
    ".ci/run: gate exits: ended with status 3"
last "a run with failing gates" ".ci/run: failed: says breaks lacks exits (4 of 6 gates)"
[ "$(grep -c '^\.ci/run: ' -- "$work/out")" -eq 5 ] || note_failure "other closing lines than five"
! grep -q 'went on' -- "$work/out" || note_failure "a gate went on after a command failed"
ci 0 "a run whose gates pass" passes passes
last "a run whose gates pass" ".ci/run: passed: passes passes"
ci 0 "the list of gates" --list
said "the list of gates" "passes           a gate that passes" \
    "rooted           a gate that needs root [root]"

# Nothing of the caller's environment reaches a gate, nor steers git to another repository.
other=$work/other
git init -q -- "$other"
objects "$other" >"$work/other.before"
through=(env CXX=clang++ CXXFLAGS=-O0 LANG=tr_TR.UTF-8 "GIT_DIR=$other/.git" "GIT_WORK_TREE=$other"
    "TMPDIR=$work" "PATH=$work:$PATH" ci_started_clean=1 SUDO_UID=12345)
ci 0 "a run in a hostile environment" sees
through=()
said "a run in a hostile environment" "== every gate tests HEAD, $head" "committed"
run_dir=$(cat -- "$work/run_dir")
if grep -E '^(CXX|CXXFLAGS|LANG|GIT_[A-Z_]*|ci_started_clean)=' -- "$work/env"; then
    note_failure "a gate saw the caller's environment"
fi
[[ $run_dir == "$work"/* ]] || note_failure "the run's directory is not in the caller's TMPDIR: $run_dir"
for line in PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C CI=true SUDO_UID=12345 "HOME=$run_dir/home" \
    "TMPDIR=$run_dir/tmp"; do
    grep -qxF -- "$line" "$work/env" || note_failure "a gate's environment lacks $line"
done
objects "$other" | diff -- "$work/other.before" - || note_failure "the run wrote into GIT_DIR's repository"
gone "a run that passed" "$run_dir"
through=(env "TMPDIR=$work/it's")
ci 2 "a run with a quote in TMPDIR" passes
through=()
last "a run with a quote in TMPDIR" ".ci/run: TMPDIR=$work/it's: the builds cannot take a temporary directory\
 whose path holds a quote; name another"

# The tree: HEAD while tracked files are as committed, even with the index out of date; else the
# work tree's tracked files, as it says. Untracked files are named, not ignored ones, and no gate
# sees them; the run writes nothing in the checkout, even where it cannot.
git -C "$checkout" status -s >/dev/null
touch -d '2000-01-01' -- "$checkout/tracked"
ci 0 "a run with the index out of date" sees
said "a run with the index out of date" "== every gate tests HEAD, $head" "committed"
echo "changed" >"$checkout/tracked"
touch -- "$checkout/untracked" "$checkout/ignored"
objects "$checkout" >"$work/checkout.before"
cp -- "$checkout/.git/index" "$work/index.before"
if [ "$(id -u)" -eq 0 ]; then
    # Root writes through file modes: a read-only mount, in a mount namespace of its own.
    unshare --mount true 2>/dev/null || note_failure "as root, a read-only checkout needs a mount" \
        "namespace, which unshare cannot make here (in a chroot: mount --bind DIR DIR first)"
    through=(unshare --mount sh -c 'mount --bind . . && mount -o remount,bind,ro . && cd "$PWD" && exec "$@"'
        sh)
else
    chmod -R a-w -- "$checkout"
fi
ci 0 "a run with changes, in a read-only checkout" sees
through=()
chmod -R u+w -- "$checkout"
said "a run with changes" "changed" "parent $head" \
    "== left out, as git does not track them (git add them to test them):" "   untracked"
grep -q '^== uncommitted changes to tracked files: every gate tests the work tree' -- "$work/out" ||
    note_failure "a run with changes did not say that it tests the work tree"
! grep -q 'sees untracked\|   ignored' -- "$work/out" || note_failure "an untracked or ignored file was seen"
objects "$checkout" | diff -- "$work/checkout.before" - ||
    note_failure "the run wrote objects into the checkout"
cmp -s -- "$work/index.before" "$checkout/.git/index" || note_failure "the run changed the index"
git -C "$checkout" checkout -q -- tracked
rm -- "$checkout/untracked" "$checkout/ignored"

# What it refuses, with a line saying why.
ci 1 "an unknown gate" passes nosuch
last "an unknown gate" ".ci/run: no such gate: 'nosuch' (.ci/run --list names them)"
touch -- "$checkout/.ci/gates/unadded.sh"
ci 1 "a gate git does not track" unadded
said "a gate git does not track" \
    ".ci/run: gate unadded: .ci/gates/unadded.sh is not in the tree the gates test: git add it"
rm -- "$checkout/.ci/gates/unadded.sh"
cp -- "$checkout/.ci/gates.txt" "$work/gates.txt"
for line in "bad - 0 a limit of none" "bad - 5m a limit not in seconds" "bad sudo 60 neither - nor root"; do
    echo "$line" >"$checkout/.ci/gates.txt"
    ci 1 "a gate's line: $line" bad
    last "a gate's line: $line" \
        ".ci/run: the line of bad in $checkout/.ci/gates.txt is not NAME, - or root, a time limit, what"
done
echo "# none" >"$checkout/.ci/gates.txt"
ci 1 "an empty gate table" --list
last "an empty gate table" ".ci/run: no gate to list: $checkout/.ci/gates.txt lists none"
ci 1 "a run of an empty gate table"
last "a run of an empty gate table" ".ci/run: no gate to run: $checkout/.ci/gates.txt lists none"
cp -- "$work/gates.txt" "$checkout/.ci/gates.txt"
git -C "$checkout" rm -q --cached -- shell/helpers.sh
ci 1 "a gate whose tree lacks shell/helpers.sh" passes
said "a gate whose tree lacks shell/helpers.sh" ".ci/run: gate passes: cannot start"
git -C "$checkout" reset -q
mv -- "$checkout/.git/index" "$work/index"
ci 1 "a checkout without an index" passes
grep -q '^\.ci/run: stopped: cp -- .* exited 1$' -- "$work/out" ||
    { cat -- "$work/out"; note_failure "a command of the run that failed unguarded was not named"; }
mv -- "$work/index" "$checkout/.git/index"
mv -- "$checkout/.git" "$work/git"
echo "gitdir: /nonexistent" >"$checkout/.git"
ci 1 "a checkout git cannot read" passes
last "a checkout git cannot read" ".ci/run: git cannot read this checkout, as it says above"
rm -- "$checkout/.git"
mv -- "$work/git" "$checkout/.git"

# A gate past its time limit is stopped, with all it started, and fails.
ci 1 "a gate past its time limit" slow passes
said "a gate past its time limit" ".ci/run: gate slow: ran past its time limit of 2 s, and was stopped"
last "a gate past its time limit" ".ci/run: failed: slow (1 of 2 gates)"
while read -r pid; do
    if alive "$pid"; then note_failure "a process of the slow gate outlived it"; kill -KILL "$pid"; fi
done <"$work/slow.pids"

any_alive() {  # any_alive PID...: one of the processes runs
    local pid
    for pid; do ! alive "$pid" || return 0; done
    return 1
}
# lingering WHAT [SIGNAL]: .ci/run lingers passes, started in the background (with job control, so
# that it takes SIGINT), gets SIGNAL, or else SIGKILL, once the gate's processes run. The run ends
# within seconds, and the reaper then ends every process of the gate and removes its directory.
lingering() {
    local pid pids status=0
    rm -f -- "$work/lingers.pids" "$work/lingers.group"
    set -m
    (cd -- "$checkout" && exec bash .ci/run lingers passes) >"$work/out" 2>&1 </dev/null &
    fixture=$!
    set +m
    for _ in $(seq 300); do
        [ "$(grep -c '' -- "$work/lingers.pids" 2>/dev/null)" != 2 ] || break
        sleep 0.1
    done
    kill -s "${2:-KILL}" "$fixture"
    for _ in $(seq 200); do alive "$fixture" || break; sleep 0.1; done 2>/dev/null
    if alive "$fixture"; then
        note_failure "$1: the run was still going 20 s later"
        kill -KILL "$fixture"
    fi
    { wait "$fixture"; } 2>/dev/null || status=$?
    fixture=
    read -r -a pids <<<"$(cat -- "$work/lingers.group" "$work/lingers.pids" | paste -sd ' ')"
    for _ in $(seq 50); do any_alive "${pids[@]}" || break; sleep 0.1; done
    for pid in "${pids[@]}"; do
        if alive "$pid"; then
            kill -KILL "$pid"
            note_failure "$1: a process of the gate outlived the run"
        fi
    done
    gone "$1" "$(cat -- "$work/lingers.run_dir")"
    return "$status"
}
for case in "INT 130" "TERM 143" "HUP 129"; do
    read -r signal want <<<"$case"
    status=0
    lingering "SIG$signal" "$signal" || status=$?
    [ "$status" -eq "$want" ] || note_failure "SIG$signal: the run exited $status, not $want"
    last "SIG$signal" ".ci/run: ended by SIG$signal during gate lingers, which was stopped"
done
# SIGKILL, which no program can take: the reaper ends the gate and removes the run's directory.
lingering "SIGKILL" || true

status=0
wait "$stubborn" || status=$?
stubborn=
[ "$status" -eq 1 ] || note_failure "a gate that ignores SIGTERM: the run exited $status, not 1"
grep -qxF ".ci/run: gate stubborn: ended with status 137" -- "$work/stubborn.out" ||
    { cat -- "$work/stubborn.out"; note_failure "a gate that ignores SIGTERM was not killed"; }

# A whole run, on stand-ins for mmdebstrap, unshare, timeout and id, which log how they are called.
# It enters each root, one at a time, in a namespace of its own, and fails naming each release that
# failed; as another user than root, or where unshare cannot make a mount namespace, it is refused.
mkdir -- "$work/bin"
printf '#!/bin/sh\n[ "$1" = -u ] && echo "${STAND_IN_UID:-0}"\n' >"$work/bin/id"
printf '#!/bin/sh\necho "timeout $*" >>%s\nexec %q "$@"\n' "$w/calls" "$(command -v timeout)" \
    >"$work/bin/timeout"
cat >"$work/bin/unshare" <<EOF
#!/bin/sh
echo "unshare \$*" >>$w/calls
case \$* in
"--mount true") [ -z "\${STAND_IN_NO_NAMESPACE:-}" ]; exit ;;
*mmdebstrap*) while [ "\${1#--}" != "\$1" ]; do shift; done; exec "\$@" ;;
*"root-\${STAND_IN_FAILS:-} "*) exit 1 ;;
esac
EOF
cat >"$work/bin/mmdebstrap" <<EOF
#!/bin/sh
for root in "\${3%/*}"/root-*; do [ "\$root" = "\$3" ] || ! [ -d "\$root" ] || exit 3; done
[ "\$2" != "\${STAND_IN_NO_ARCHIVE:-}" ] || exit 1
[ "\$2" != "\${STAND_IN_SLOW:-}" ] || { echo "\$\$" >$w/mmdebstrap.pid; exec sleep 300; }
[ "\$2" = "\${STAND_IN_EMPTY:-}" ] || mkdir -p "\$3/etc/apt/apt.conf.d"
EOF
chmod +x -- "$work/bin/"*
printf 'sudo apt-get update && sudo apt-get install a \\\n    b\n' >"$checkout/CONTRIBUTING.md"
# whole_start NAME=VALUE... [-- GATE...]: run_ci GATE... in the fixture, in the background as
# fixture, on the stand-ins and with each NAME set.
whole_start() {
    local settings=()
    while [ $# -gt 0 ] && [[ $1 == *=* ]]; do settings+=("$1"); shift; done
    [ "${1:-}" != -- ] || shift
    : >"$work/calls"
    (cd -- "$checkout" && exec env PATH="$work/bin:$PATH" "${settings[@]}" bash -c 'set -eEuo pipefail &&
        source shell/helpers.sh && source .ci/lib.sh && eval "${STAND_IN_RELEASES:-}" && run_ci "$@"' \
        bash "$@") >"$work/out" 2>&1 </dev/null &
    fixture=$!
}
whole() {  # whole STATUS WHAT [NAME=VALUE... --] [GATE...]: whole_start's run exits STATUS
    whole_start "${@:3}"
    ended "$1" "$2"
}
# called WHAT LINE...: each LINE begins a line of the stand-ins' calls.
called() {
    local what=$1 line
    shift
    for line; do
        awk -v line="$line" 'index($0, line) == 1 { found = 1 } END { exit !found }' "$work/calls" ||
            { cat -- "$work/calls"; note_failure "$what: no call: $line"; }
    done
}
ci 0 "the releases" --releases
last "the releases" "bookworm trixie"
whole 0 "a whole run"
last "a whole run" ".ci/run: every gate passed in a fresh root of: bookworm trixie"
said "a whole run" "bookworm, as root: apt-get update && apt-get install a b " \
    "trixie, as root: apt-get update && apt-get install a b "
# Each gate's time limit (543 s in all), and 1800 s for the package line.
called "a whole run" "timeout -k 10 1800 unshare --mount --pid --fork --kill-child sh -c exec mmdebstrap" \
    "unshare --mount --pid --fork --kill-child sh -c exec mmdebstrap --variant=minbase" \
    "timeout -k 10 2343 unshare --mount --pid --fork --kill-child sh -c mount --bind"
[ "$(grep -c '^unshare --mount --pid --fork --kill-child sh -c mount --bind' -- "$work/calls")" -eq 2 ] ||
    note_failure "a whole run did not enter two roots, each in a namespace of its own"
# Each root is handed the package line and every gate of the table.
handed=' apt-get update && apt-get install a b  passes says breaks lacks exits sees slow stubborn lingers'
[ "$(grep -cx ".*/root-[a-z]*$handed unadded rooted" -- "$work/calls")" -eq 4 ] ||
    note_failure "a root was not handed the package line and every gate"
whole 1 "a whole run, one root failing inside" STAND_IN_FAILS=bookworm
last "a whole run, one root failing inside" ".ci/run: failed in the fresh root of: bookworm"
said "a whole run, one root failing inside" "== trixie: every gate passed"
whole 1 "a whole run, one root not made" STAND_IN_NO_ARCHIVE=trixie
said "a whole run, one root not made" \
    ".ci/run: trixie: mmdebstrap could not make a root from the package archive"
last "a whole run, one root not made" ".ci/run: failed in the fresh root of: trixie"
whole 1 "a whole run of no release" STAND_IN_RELEASES="releases=()"
last "a whole run of no release" ".ci/run: releases, in .ci/lib.sh, names no Debian release"
whole 1 "a whole run, not as root" STAND_IN_UID=1000
last "a whole run, not as root" ".ci/run: a whole run makes a fresh root of each Debian release, which\
 needs root; name the gates to run here (.ci/run --list names them)"
whole 1 "a gate that needs root, not as root" STAND_IN_UID=1000 -- rooted passes
last "a gate that needs root, not as root" ".ci/run: these gates need root: rooted"
whole 0 "a gate that needs root, as root" -- rooted
whole 0 "named gates with no mount namespace" STAND_IN_NO_NAMESPACE=1 -- passes
whole 2 "a run with no room for its directory" TMPDIR=/nonexistent -- passes
last "a run with no room for its directory" ".ci/run: cannot make a directory in /nonexistent"
whole 1 "a whole run, one root not set up" STAND_IN_EMPTY=bookworm
said "a whole run, one root not set up" ".ci/run: bookworm: cannot set up the root"
last "a whole run, one root not set up" ".ci/run: failed in the fresh root of: bookworm"
# Without mmdebstrap: PATH holds only what the run needs before it looks for mmdebstrap.
mkdir -- "$work/lean"
for tool in awk bash cat cp dirname flock git id mkdir mktemp realpath rm sed setsid sh unshare; do
    ln -s -- "$(PATH=$work/bin:$PATH command -v "$tool")" "$work/lean/"
done
whole 2 "a whole run without mmdebstrap" PATH="$work/lean"
last "a whole run without mmdebstrap" ".ci/run: missing mmdebstrap (Debian package mmdebstrap)"
# A whole run needs it even where no gate needs root.
cp -- "$checkout/.ci/gates.txt" "$work/gates.txt"
for case in "a whole run" "a gate that needs root"; do
    if [ "$case" = "a whole run" ]; then
        set --
        grep -v root -- "$work/gates.txt" >"$checkout/.ci/gates.txt"
    else
        set -- rooted
        cp -- "$work/gates.txt" "$checkout/.ci/gates.txt"
    fi
    whole 1 "$case, with no mount namespace" STAND_IN_NO_NAMESPACE=1 -- "$@"
    last "$case, with no mount namespace" ".ci/run: unshare cannot make a mount namespace here, which a\
 whole run and the [root] gates need; in a chroot, make its root a mount point first: mount --bind DIR DIR"
done
# A signal while mmdebstrap runs: the closing line the caller's, and its processes soon ended.
rm -f -- "$work/mmdebstrap.pid"
whole_start STAND_IN_SLOW=bookworm
for _ in $(seq 300); do [ ! -s "$work/mmdebstrap.pid" ] || break; sleep 0.1; done
kill -TERM "$fixture"
ended 143 "a whole run, ended by SIGTERM during mmdebstrap"
last "SIGTERM during mmdebstrap" ".ci/run: ended by SIGTERM during the bookworm root, which was stopped"
for _ in $(seq 50); do alive "$(cat -- "$work/mmdebstrap.pid")" || break; sleep 0.1; done
if alive "$(cat -- "$work/mmdebstrap.pid")"; then note_failure "mmdebstrap outlived the run by 5 s"; fi

# A workflow is run as its steps in CMakePresets.json, each command on its own, stopping at the
# first that fails: a test step that exits non-zero, as an interrupted ctest does, fails it, naming
# the tests that failed.
(
    mkdir -- "$work/wbin" "$work/project" "$work/nobin"
    gate_dir=$work
    for tool in cmake ctest; do
        # The stand-ins log each call, and pass cmake's scripts (-P) to cmake.
        printf '#!/bin/sh\nfor a; do case $a in -P) exec %q "$@";; esac; done\necho "%s $*%s" >>%q\n%s\n' \
            "$(command -v cmake)" "$tool" '${SOURCE_DATE_EPOCH:+ at $SOURCE_DATE_EPOCH}' "$work/calls" \
            'case " $* " in *" $FAIL_PRESET "*) printf "%s\n" "The following tests FAILED:" \
                "  3 - unit.one (Failed)" " 12 - cli.two (Timeout)" "Errors while running CTest"
                exit 8;; esac; echo "100% tests passed, 0 tests failed out of 3"' \
            >"$work/wbin/$tool"
        chmod +x -- "$work/wbin/$tool"
    done
    cat >"$work/project/CMakePresets.json" <<'JSON'
{ "version": 6, "workflowPresets": [
  { "name": "other", "steps": [{ "type": "configure", "name": "other" }] },
  { "name": "w", "steps": [{ "type": "configure", "name": "c" }, { "type": "build", "name": "b" },
    { "type": "test", "name": "t" }, { "type": "build", "name": "b2" },
    { "type": "test", "name": "t2" }] },
  { "name": "odd", "steps": [{ "type": "package", "name": "p" }] },
  { "name": "release", "steps": [{ "type": "build", "name": "r" }] } ] }
JSON
    run_workflow() {  # run_workflow WORKFLOW FAIL_PRESET: WORKFLOW, the preset FAIL_PRESET failing
        : >"$work/calls"
        (cd -- "$work/project" && PATH=$work/wbin:$PATH FAIL_PRESET=$2 workflow "$1") >"$work/out" 2>&1
    }
    run_workflow w none || note_failure "the workflow w failed"
    printf '%s\n' "cmake --preset c" "cmake --build --preset b" "ctest --preset t" \
        "cmake --build --preset b2" "ctest --preset t2" | diff -- - "$work/calls" ||
        note_failure "the workflow w did not run its steps, in order"
    for step in "c cmake --preset c" "b cmake --build --preset b" "t ctest --preset t"; do
        read -r preset command <<<"$step"
        status=0
        run_workflow w "$preset" || status=$?
        [ "$status" -eq 1 ] || note_failure "the workflow w, its step $preset failing: status $status, not 1"
        [ "$(tail -n 1 -- "$work/calls")" = "$command" ] ||
            note_failure "the workflow w went on after its step $preset failed"
    done
    said "a test step failing" "The following tests FAILED:"
    last "a test step failing" "w workflow, test preset t: failed: unit.one cli.two"
    run_workflow w none
    said "a workflow whose tests pass" "w workflow, test preset t:" \
        "100% tests passed, 0 tests failed out of 3"
    status=0
    run_workflow odd none || status=$?
    [ "$status" -eq 2 ] || note_failure "a workflow with a step of another type: status $status, not 2"
    last "a workflow with a step of another type" "the odd workflow has a step CI cannot run: package p"
    status=0
    run_workflow none none || status=$?
    [ "$status" -eq 2 ] || note_failure "a workflow the presets lack: status $status, not 2"
    ln -s -- "$(command -v awk)" "$(command -v sed)" "$work/nobin/"
    status=0
    (PATH=$work/nobin workflow w) >"$work/out" 2>&1 || status=$?
    [ "$status" -eq 2 ] || note_failure "a workflow without cmake: status $status, not 2"
    last "a workflow without cmake" \
        "ci_test.sh: missing cmake (Debian package cmake), ctest (Debian package cmake)"

    # The release build, made once in a run by the first gate that takes it, from a clone of the tree
    # dated by its commit; once it has failed, every gate that takes it fails at once.
    git -C "$work/project" init -q
    git -C "$work/project" add -A
    GIT_COMMITTER_DATE=@1000000000 git -C "$work/project" -c user.name=t -c user.email=t@localhost \
        commit -q -m p
    tree=$work/project
    take() {  # take RUN_DIR FAIL_PRESET: take_release in a run whose directory is RUN_DIR
        (run_dir=$1 && cd -- "$work" && PATH=$work/wbin:$PATH FAIL_PRESET=$2 take_release &&
            echo "$release_tree $release") >"$work/out" 2>&1
    }
    mkdir -- "$work/run1" "$work/run2"
    : >"$work/calls"
    take "$work/run1" none || note_failure "the release workflow failed"
    last "a release taken" "$work/run1/release $work/run1/release/build/release"
    take "$work/run1" none || note_failure "the release, taken again, failed"
    [ "$(cat -- "$work/calls")" = "cmake --build --preset r at 1000000000" ] ||
        note_failure "the release was not made once, dated by its commit"
    status=0
    take "$work/run2" r || status=$?
    [ "$status" -eq 1 ] || note_failure "a release that failed: status $status, not 1"
    last "a release that failed" "ci_test.sh: the release workflow failed"
    take "$work/run2" none || status=$?
    last "a release taken after it failed" "ci_test.sh: the release workflow failed in an earlier gate"

    # Two releases compared: the same bytes from two builds; never one file with itself.
    printf 'a' >"$work/first"
    printf 'a' >"$work/second"
    printf 'b' >"$work/third"
    identical "$work/first" "$work/second" >/dev/null || note_failure "two files of the same bytes differ"
    ! identical "$work/first" "$work/third" >/dev/null 2>&1 || note_failure "two files of other bytes agree"
    ! (identical "$work/first" "$work/first") >/dev/null 2>&1 || note_failure "a file agrees with itself"
    exit "$failures"
) || failures=1
exit "$failures"
