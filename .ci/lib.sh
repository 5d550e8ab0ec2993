# shellcheck shell=bash
# What .ci/run and its gates share; tests/ci/ sources it too. run_dir is the run's directory,
# gate_dir a gate's own, and tree the clone of the one tree every gate tests.
ci_dir=$(realpath -- "$(dirname -- "${BASH_SOURCE[0]}")")
# The Debian releases a whole run proves, as mmdebstrap names them (.ci/run --releases).
releases=(bookworm trixie)

# die MESSAGE...: the closing line of the run, or of a gate (helpers_name names it), that fails.
die() {
    echo "$helpers_name: $*" >&2
    exit 1
}

# run_ci [--list | --releases | GATE...]: what .ci/run does, in the checkout: the gates named, or
# else, as root, every gate in a fresh root of each release.
run_ci() {
    local gates=("$@")
    helpers_name=.ci/run
    case ${1:-} in
    --list) list_gates; return ;;
    --releases) echo "${releases[*]}"; return ;;
    esac
    run_traps
    [ $# -gt 0 ] || mapfile -t gates < <(gate_names)
    check_gates $# "${gates[@]}"
    make_run_dir
    snapshot_tree
    if [ $# -eq 0 ]; then run_in_roots "${releases[@]}"; else run_gates "${gates[@]}"; fi
}

# run_traps: every way the run ends says why. What it was running, the reaper ends (make_run_dir).
run_traps() {
    trap 'on_signal INT 130' INT
    trap 'on_signal TERM 143' TERM
    trap 'on_signal HUP 129' HUP
    trap 'echo ".ci/run: stopped: $BASH_COMMAND exited $?" >&2' ERR
}
on_signal() {
    echo ".ci/run: ended by SIG$1${running:+ during $running}, which was stopped" >&2
    exit "$2"
}

# in_group LIMIT COMMAND...: COMMAND, within LIMIT seconds, as a process group of its own (as
# timeout makes it) in the background, so that a signal to the run is taken at once; run_dir/group
# names it for the reaper (make_run_dir) while it runs. Returns its status, 124 where it ran past
# LIMIT, once nothing of the group is left.
in_group() {
    local status=0 child
    timeout -k 10 "$1" "${@:2}" 9>&- &
    child=$!
    echo "$child" >"$run_dir/group"
    wait "$child" || status=$?
    kill -KILL -- "-$child" 2>/dev/null || true
    rm -f -- "$run_dir/group"
    return "$status"
}

# The table of gates, .ci/gates.txt: gate_names lists them; gate_field GATE N prints field N of
# GATE's line (2: root or -, 3: the time limit, 4: what it checks, the rest of the line) and fails
# where there is no such gate.
gate_names() { awk '!/^#/ && NF { print $1 }' "$ci_dir/gates.txt"; }
gate_field() {
    awk -v gate="$1" -v n="$2" '$1 == gate {
            found = 1; if (n < 4) print $n; else { sub(/^[^ ]+ +[^ ]+ +[^ ]+ +/, ""); print } }
        END { exit !found }' "$ci_dir/gates.txt"
}
list_gates() {
    local gate root
    [ -n "$(gate_names)" ] || die "no gate to list: $ci_dir/gates.txt lists none"
    for gate in $(gate_names); do
        root=
        if [ "$(gate_field "$gate" 2)" = root ]; then root=" [root]"; fi
        printf '%-16s %s%s\n' "$gate" "$(gate_field "$gate" 4)" "$root"
    done
}

# check_gates NAMED GATE...: dies unless each GATE is known, its line is well formed, and this user
# may run it, here; NAMED is 0 for a whole run.
check_gates() {
    local named=$1 gate uid needs_root=()
    shift
    [ $# -gt 0 ] || die "no gate to run: $ci_dir/gates.txt lists none"
    uid=$(id -u)
    [ "$named" -gt 0 ] || [ "$uid" -eq 0 ] || die "a whole run makes a fresh root of each Debian" \
        "release, which needs root; name the gates to run here (.ci/run --list names them)"
    for gate; do
        gate_field "$gate" 1 >/dev/null || die "no such gate: '$gate' (.ci/run --list names them)"
        [[ $(gate_field "$gate" 2) =~ ^(-|root)$ && $(gate_field "$gate" 3) =~ ^[1-9][0-9]*$ ]] ||
            die "the line of $gate in $ci_dir/gates.txt is not NAME, - or root, a time limit, what"
        if [ "$(gate_field "$gate" 2)" = root ]; then needs_root+=("$gate"); fi
    done
    [ "$uid" -eq 0 ] || [ ${#needs_root[@]} -eq 0 ] || die "these gates need root: ${needs_root[*]}"
    { [ "$named" -gt 0 ] && [ ${#needs_root[@]} -eq 0 ]; } || unshare --mount true 2>/dev/null ||
        die "unshare cannot make a mount namespace here, which a whole run and the [root] gates" \
            "need; in a chroot, make its root a mount point first: mount --bind DIR DIR"
}

# make_run_dir: sets run_dir, the run's directory, in which the gates' HOME and TMPDIR lie. A
# process of its own, the reaper, waits for the lock the run holds; once the run has ended, however
# it ended, it kills the group that was running (in_group) and removes the directory.
make_run_dir() {
    # CMake's compiler checks misread a temporary directory whose path holds a quote.
    [[ ${TMPDIR:-/tmp} != *[\'\"]* ]] || usage_error "TMPDIR=$TMPDIR: the builds cannot take a" \
        "temporary directory whose path holds a quote; name another"
    run_dir=$(mktemp -d) || usage_error "cannot make a directory in ${TMPDIR:-/tmp}"
    exec 9>"$run_dir/lock"
    flock 9
    # shellcheck disable=SC2016 # the reaper's shell expands its own
    setsid -f flock "$run_dir/lock" sh -c 'group=$(cat "$1/group" 2>/dev/null) && kill -KILL "-$group"
        rm -rf --one-file-system -- "$1"' sh "$run_dir" </dev/null >/dev/null 2>&1 9>&-
    mkdir -- "$run_dir/home" "$run_dir/tmp"
    export HOME=$run_dir/home TMPDIR=$run_dir/tmp
}

# snapshot_tree: sets tree to a clone of the one tree every gate tests: HEAD, or, where tracked
# files have changed, the work tree's tracked files as they are now, saying which before any gate
# runs, and naming the files git does not track, which no gate sees. It writes nothing in the
# checkout: the work tree is staged into the clone, through a copy of the index.
snapshot_tree() {
    local index=$run_dir/index commit snapshot untracked
    require_tool git
    tree=$run_dir/tree
    if ! commit=$(git rev-parse HEAD 2>"$run_dir/git.err"); then
        cat -- "$run_dir/git.err" >&2
        # git's own advice, safe.directory, is in a HOME that the clean environment does not keep.
        [ "$(stat -c %u -- .)" = "$(id -u)" ] || [ "$(id -u)" -eq 0 ] ||
            die "git cannot read this checkout, which another user owns: run as its owner"
        die "git cannot read this checkout, as it says above"
    fi
    git clone -q --no-checkout -- "$PWD" "$tree"
    cp -- "$(git rev-parse --git-path index)" "$index"
    GIT_INDEX_FILE=$index git --git-dir="$tree/.git" --work-tree=. add -u
    snapshot=$(GIT_INDEX_FILE=$index git --git-dir="$tree/.git" write-tree)
    if [ "$snapshot" = "$(git rev-parse 'HEAD^{tree}')" ]; then
        echo "== every gate tests HEAD, $commit"
    else
        commit=$(git -C "$tree" -c user.name=.ci/run -c user.email=ci@localhost commit-tree -p "$commit" \
            -m "the work tree, as .ci/run found it" "$snapshot")
        echo "== uncommitted changes to tracked files: every gate tests the work tree as it is now" \
            "(commit $commit), not HEAD"
    fi
    untracked=$(git ls-files --others --exclude-standard)
    if [ -n "$untracked" ]; then
        echo "== left out, as git does not track them (git add them to test them):"
        printf '   %s\n' "$untracked"
    fi
    git -C "$tree" -c advice.detachedHead=false checkout -q --detach "$commit"
}

# run_gates GATE...: each gate in a process group of its own (run_gate), within its time limit,
# named before it starts; then the run's verdict, its last line.
run_gates() {
    local gate limit status failed=() count=0
    for gate; do
        echo
        echo "== gate $gate: $(gate_field "$gate" 4)"
        limit=$(gate_field "$gate" 3)
        count=$((count + 1))
        clone_tree "$tree" "$run_dir/gates/$count-$gate/tree"
        running="gate $gate" status=0
        # shellcheck disable=SC2016 # the gate's shell expands its own
        in_group "$limit" bash -c '{ cd -- "$3/tree" && source shell/helpers.sh && source .ci/lib.sh; } ||
            { echo ".ci/run: gate $1: cannot start" >&2; exit 1; }
            run_gate "$@"' bash "$gate" "$run_dir" "$run_dir/gates/$count-$gate" || status=$?
        running=
        # A gate that fails says why itself (1, or 2 where it cannot check); one stopped or killed cannot.
        case $status in
        0 | 1 | 2) ;;
        124) echo ".ci/run: gate $gate: ran past its time limit of $limit s, and was stopped" >&2 ;;
        *) echo ".ci/run: gate $gate: ended with status $status" >&2 ;;
        esac
        [ "$status" -eq 0 ] || failed+=("$gate")
    done
    echo
    [ ${#failed[@]} -eq 0 ] || die "failed: ${failed[*]} (${#failed[@]} of $# gates)"
    echo ".ci/run: passed: $*"
}
# run_gate GATE RUN_DIR GATE_DIR: the gate, in its clone of the tree; a command of it that fails
# unguarded ends it with a line saying so.
run_gate() {
    helpers_name=".ci/run: gate $1" gate_name=$1 run_dir=$2 gate_dir=$3 tree=$2/tree gate_failure=
    set -eEuo pipefail
    trap 'gate_failure="$BASH_COMMAND exited $?"' ERR
    trap 'gate_end $? "$gate_failure"' EXIT
    [ -f "$ci_dir/gates/$1.sh" ] || die ".ci/gates/$1.sh is not in the tree the gates test: git add it"
    # shellcheck source=/dev/null
    source "$ci_dir/gates/$1.sh"
    "gate_$1"
}
gate_end() {  # gate_end STATUS FAILURE
    [ -z "$2" ] || { echo "$helpers_name: failed: $2" >&2; exit 1; }
    exit "$1"
}

# run_in_roots SUITE...: every gate in a fresh root of each SUITE (in_root), one root at a time, each
# removed before the next; then the run's verdict.
run_in_roots() {
    local suite failed_in=()
    [ $# -gt 0 ] || die "releases, in .ci/lib.sh, names no Debian release"
    require_tool mmdebstrap
    for suite; do
        echo
        echo "== $suite: every gate, in a fresh minimal root"
        running="the $suite root"
        if in_root "$suite"; then echo "== $suite: every gate passed"; else failed_in+=("$suite"); fi
        running=
        rm -rf --one-file-system -- "$run_dir/root-$suite"
    done
    echo
    [ ${#failed_in[@]} -eq 0 ] || die "failed in the fresh root of: ${failed_in[*]}"
    echo ".ci/run: every gate passed in a fresh root of: $*"
}
# in_root SUITE: makes a minimal root of SUITE from the package archive, installs the package line
# there as a user would (as root, without sudo), and runs every gate in it; mmdebstrap, then the
# root, in a PID and mount namespace of its own, which ends with its last process, mounts and all.
# It is called as a condition, where set -e does not hold: each step is checked.
in_root() {
    local root=$run_dir/root-$1 log=$run_dir/$1.mmdebstrap.log limit install_line gates
    # shellcheck disable=SC2016 # the inner shell expands its own
    if ! in_group 1800 unshare --mount --pid --fork --kill-child sh -c \
        'exec mmdebstrap --variant=minbase "$1" "$2" >"$3" 2>&1' sh "$1" "$root" "$log"; then
        cat -- "$log"
        echo ".ci/run: $1: mmdebstrap could not make a root from the package archive" >&2
        return 1
    fi
    # The root reaches the package archive as this machine does. APT takes the package line as a
    # user at its prompt would: yes.
    { cp -- /etc/resolv.conf "$root/etc/resolv.conf" &&
        echo 'APT::Get::Assume-Yes "true";' >"$root/etc/apt/apt.conf.d/90assume-yes" &&
        clone_tree "$tree" "$root/src"; } || { echo ".ci/run: $1: cannot set up the root" >&2; return 1; }
    install_line=$(package_line CONTRIBUTING.md)
    install_line=${install_line//sudo /}
    mapfile -t gates < <(gate_names)
    echo "$1, as root: $install_line"
    limit=$(awk '!/^#/ && NF { sum += $3 } END { print sum + 1800 }' "$ci_dir/gates.txt")
    # shellcheck disable=SC2016 # the inner shells expand their own
    in_group "$limit" unshare --mount --pid --fork --kill-child sh -c 'mount --bind "$1" "$1" &&
        mount -t proc proc "$1/proc" && mount --rbind /dev "$1/dev" &&
        mount -t tmpfs tmpfs "$1/dev/shm" && mount -t tmpfs tmpfs "$1/tmp" && root=$1 && shift &&
        exec chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
            bash -c "timeout 1800 sh -c \"\$1\" >/var/log/ci-install.log 2>&1 ||
                { cat /var/log/ci-install.log; echo \".ci/run: the package line failed\" >&2; exit 1; }
                cd /src && shift && exec bash .ci/run \"\$@\"" bash "$@"' \
        sh "$root" "$install_line" "${gates[@]}"
}

# package_line FILE: the package line of FILE, README.md or CONTRIBUTING.md, as one line.
package_line() {
    sed -n '/^sudo apt-get update && sudo apt-get install /,/[^\\]$/p' "$1" |
        sed 's/\\$//' | tr -s ' \n' ' '
}

# quietly NAME COMMAND...: runs COMMAND, its output kept in the gate's directory as NAME.log and
# printed only when it fails. A function as COMMAND must return its own failures.
quietly() {
    local log=$gate_dir/$1.log status=0
    shift
    "$@" >"$log" 2>&1 || status=$?
    [ "$status" -eq 0 ] || cat -- "$log"
    return "$status"
}

# workflow PRESET: the steps of the workflow PRESET in CMakePresets.json, run one by one, each
# quietly, naming the tests that fail. Run whole, cmake --workflow (3.25) goes on after a test step
# that was interrupted and can exit 0; ctest run alone exits non-zero.
workflow() {
    local steps type name log failed
    require_tool cmake ctest
    steps=$(cmake -DPRESETS="$PWD/CMakePresets.json" -DWORKFLOW="$1" -P "$ci_dir/workflow_steps.cmake") ||
        return 2
    while read -r type name; do
        log=$1.$type.$name
        case $type in
        configure) quietly "$log" cmake --preset "$name" || return 1 ;;
        build) quietly "$log" cmake --build --preset "$name" || return 1 ;;
        test)
            if ! quietly "$log" ctest --preset "$name"; then
                failed=$(sed -n '/^The following tests FAILED:$/,/^Errors while running CTest/{
                    s/^[[:space:]]*[0-9][0-9]* - \([^ ]*\) .*/\1/p; }' -- "$gate_dir/$log.log" |
                    paste -sd ' ')
                echo "$1 workflow, test preset $name: failed: ${failed:-ctest failed, naming no test}"
                return 1
            fi
            # CTest's own closing line, on a line of its own, as those who read CI's log know it.
            echo "$1 workflow, test preset $name:"
            sed -n '/tests passed/{p;q}' -- "$gate_dir/$log.log"
            ;;
        *) echo "the $1 workflow has a step CI cannot run: $type $name" >&2; return 2 ;;
        esac
    done <<<"$steps"
}

# clone_tree SOURCE DEST: a clone of SOURCE's HEAD, which is detached where the tree is not a commit.
clone_tree() { git -c advice.detachedHead=false -c init.defaultBranch=tree clone -q -- "$1" "$2"; }

# take_release: sets release_tree, a clone of the tree, and release, its release build, made by the
# release workflow the first time a gate of the run takes it, dated by its commit. No gate changes
# it. Once it has failed, or been cut short, every gate that takes it fails at once.
take_release() {
    # shellcheck disable=SC2034 # the gates read release
    release_tree=$run_dir/release release=$run_dir/release/build/release
    [ ! -e "$run_dir/release.failed" ] || die "the release workflow failed in an earlier gate"
    [ ! -e "$run_dir/release.made" ] || return 0
    touch -- "$run_dir/release.failed"
    clone_tree "$tree" "$release_tree"
    (cd -- "$release_tree" && SOURCE_DATE_EPOCH=$(release_epoch) workflow release) ||
        die "the release workflow failed"
    mv -- "$run_dir/release.failed" "$run_dir/release.made"
}

# release_epoch: the date the release build is made with, its commit's.
release_epoch() { git -C "$release_tree" log -1 --format=%ct; }

# identical FIRST SECOND: two files, each made by a build of its own, hold the same bytes.
identical() {
    [ ! "$1" -ef "$2" ] || die "$1 is compared with itself"
    cmp -- "$1" "$2"
}

# memcheck_build: a dynamic debug build in build/memcheck, for valgrind and the analysers.
memcheck_build() {
    require_tool cmake
    quietly memcheck.configure cmake --preset dev -B build/memcheck -DHELLO_FACTORIAL_STATIC=OFF &&
        quietly memcheck.build cmake --build build/memcheck
}

# Gate checks
# marked_root: called first by a gate that needs root, it dies unless the gate's line says root.
marked_root() {
    [ "$(gate_field "$gate_name" 2)" = root ] ||
        die "it needs root, but its line in $ci_dir/gates.txt does not say root"
}
