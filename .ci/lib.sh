# shellcheck shell=bash disable=SC2034,SC2154 # the variables set here or by .ci/run, read there
# What .ci/run and its gates share; tests/ci/ sources it too. The run's work directory is work, or
# run_work inside a gate, whose own is work; tree is the clone of the one tree every gate tests.

# die MESSAGE...: the one closing line of a gate that fails (current_gate names it), or of the run.
die() {
    died=1
    echo ".ci/run: ${current_gate:+gate $current_gate: }$*" >&2
    exit 1
}

# needs TOOL PACKAGE...: dies naming the first TOOL that is not installed, and its Debian PACKAGE.
needs() {
    while [ $# -gt 1 ]; do
        command -v "$1" >/dev/null || die "needs $1, which is not installed (Debian package $2)"
        shift 2
    done
}

# run_traps: every way the run ends says why; a signal ends what it runs first (stop_child).
run_traps() {
    trap 'on_signal INT 130' INT
    trap 'on_signal TERM 143' TERM
    trap 'on_signal HUP 129' HUP
    trap 'echo ".ci/run: stopped: $BASH_COMMAND exited $?" >&2' ERR
    trap 'rm -rf --one-file-system -- "${work:-/nonexistent}"' EXIT
}
on_signal() {
    trap '' INT TERM HUP
    trap - ERR
    stop_child
    echo ".ci/run: ended by SIG$1${running:+ during $running}, which was stopped" >&2
    exit "$2"
}

# in_group LIMIT COMMAND...: COMMAND, within LIMIT seconds, as a process group of its own (as
# timeout makes it) in the background, so that a signal to the run is taken at once; child is its
# PID while it runs. Returns its status: 124 where it ran past LIMIT. Where the run is killed by a
# signal it cannot take (SIGKILL), timeout and COMMAND are killed too.
in_group() {
    local status=0
    setpriv --pdeathsig KILL timeout -k 10 "$1" setpriv --pdeathsig KILL "${@:2}" &
    child=$!
    wait "$child" || status=$?
    child=
    return "$status"
}
# stop_child: the running group gets SIGTERM, which timeout passes on, and then, after five seconds
# at most, SIGKILL, as do any of its processes still left.
stop_child() {
    local tries=0
    [ -n "${child:-}" ] || return 0
    kill -TERM -- "$child" 2>/dev/null || true
    while alive "$child" && [ $((tries += 1)) -le 50 ]; do sleep 0.1; done
    kill -KILL -- "-$child" 2>/dev/null || true
    wait "$child" 2>/dev/null || true
}

# alive PID: the process PID runs, and has not merely ended unreaped (a zombie).
alive() {
    local stat
    stat=$(cat -- "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [ "${stat%% *}" != Z ]
}

# The table of gates, .ci/gates.txt: gate_names lists them; gate_field GATE N prints field N of
# GATE's line (2: root or -, 3: the time limit, 4: what it checks, the rest of the line) and fails
# where there is no such gate.
gate_names() { awk '!/^#/ && NF { print $1 }' "$ci_dir/gates.txt"; }
gate_field() {
    awk -v gate="$1" -v n="$2" '
        !/^#/ && $1 == gate { found = 1; if (n < 4) print $n; else { sub(/^[^ ]+ +[^ ]+ +[^ ]+ +/, ""); print } }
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

# select_gates GATE...: sets selected to the gates named, or else to all, once each is known to
# exist, to have a well-formed line and to be one this user may run.
select_gates() {
    local gate needs_root=()
    selected=("$@")
    [ $# -gt 0 ] || mapfile -t selected < <(gate_names)
    [ ${#selected[@]} -gt 0 ] || die "no gate to run: $ci_dir/gates.txt lists none"
    [ $# -gt 0 ] || [ "$(id -u)" -eq 0 ] || die "a whole run makes a fresh root of each Debian" \
        "release, which needs root; name the gates to run here (.ci/run --list names them)"
    for gate in "${selected[@]}"; do
        gate_field "$gate" 1 >/dev/null || die "no such gate: '$gate' (.ci/run --list names them)"
        [[ $(gate_field "$gate" 2) =~ ^(-|root)$ && $(gate_field "$gate" 3) =~ ^[1-9][0-9]*$ ]] ||
            die "the line of $gate in $ci_dir/gates.txt is not NAME, - or root, a time limit, what"
        if [ "$(gate_field "$gate" 2)" = root ]; then needs_root+=("$gate"); fi
    done
    [ "$(id -u)" -eq 0 ] || [ ${#needs_root[@]} -eq 0 ] || die "these gates need root: ${needs_root[*]}"
}

make_run_dir() { work=$(mktemp -d) || die "cannot make a work directory in ${TMPDIR:-/tmp}"; }

# snapshot_tree: clones into tree the one tree every gate tests: HEAD, or, where tracked files have
# changed, the work tree's tracked files as they are now, saying which before any gate runs, and
# naming the files git does not track, which no gate sees. The index is read, never written.
snapshot_tree() {
    local index=$work/index snapshot commit untracked
    needs git git
    tree=$work/tree
    git rev-parse --git-dir >/dev/null 2>"$work/git.err" || die "git cannot read this checkout: $(cat -- "$work/git.err")"
    cp -- "$(git rev-parse --git-path index)" "$index"
    GIT_INDEX_FILE=$index git add -u
    snapshot=$(GIT_INDEX_FILE=$index git write-tree)
    commit=$(git rev-parse HEAD)
    if [ "$snapshot" != "$(git rev-parse 'HEAD^{tree}')" ]; then
        commit=$(git -c user.name=.ci/run -c user.email=ci@localhost commit-tree -p HEAD \
            -m "the work tree, as .ci/run found it" "$snapshot")
        echo "== uncommitted changes to tracked files: every gate tests the work tree as it is now" \
            "(commit $commit), not HEAD"
    else
        echo "== every gate tests HEAD, $commit"
    fi
    untracked=$(git ls-files --others --exclude-standard)
    if [ -n "$untracked" ]; then
        echo "== left out, as git does not track them (git add them to test them):"
        printf '   %s\n' "$untracked"
    fi
    git clone -q --no-checkout -- "$PWD" "$tree"
    git -C "$tree" fetch -q origin "$commit"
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
        clone_tree "$tree" "$work/gates/$count-$gate/tree"
        running="gate $gate" status=0
        # shellcheck disable=SC2016 # the gate's shell expands its own
        in_group "$limit" bash -c '{ cd -- "$3/tree" && source shell/helpers.sh && source .ci/lib.sh; } ||
            { echo ".ci/run: gate $1: cannot start" >&2; exit 1; }
            run_gate "$@"' bash "$gate" "$work" "$work/gates/$count-$gate" || status=$?
        running=
        # A gate that fails says why itself (status 1); one stopped or killed cannot.
        case $status in
        0 | 1) ;;
        124) echo ".ci/run: gate $gate: ran past its time limit of $limit s, and was stopped" >&2 ;;
        *) echo ".ci/run: gate $gate: ended with status $status" >&2 ;;
        esac
        [ "$status" -eq 0 ] || failed+=("$gate")
    done
    echo
    [ ${#failed[@]} -eq 0 ] || die "failed: ${failed[*]} (${#failed[@]} of $# gates)"
    echo ".ci/run: passed: $*"
}
# run_gate GATE RUN_WORK GATE_WORK: the gate, in its clone of the tree, ending with one ".ci/run:"
# line when it fails.
run_gate() {
    current_gate=$1 run_work=$2 work=$3 tree=$2/tree ci_dir=$PWD/.ci
    set -eEuo pipefail
    trap 'gate_failure="$BASH_COMMAND exited $?"' ERR
    trap 'gate_end $?' EXIT
    # shellcheck source=/dev/null
    source "$ci_dir/gates/$1.sh"
    "gate_$1"
}
gate_end() {
    [ "$1" -ne 0 ] || return 0
    [ -n "${died:-}" ] || echo ".ci/run: gate $current_gate: failed: ${gate_failure:-status $1}" >&2
    exit 1
}

# run_in_roots SUITE...: every gate in a fresh root of each SUITE (in_root); then the run's verdict.
run_in_roots() {
    local suite failed_in=()
    [ $# -gt 0 ] || die "releases, at the top of .ci/run, names no Debian release"
    host_has mmdebstrap mmdebstrap
    for suite; do
        echo
        echo "== $suite: every gate, in a fresh minimal root"
        running="the $suite root"
        if in_root "$suite"; then echo "== $suite: every gate passed"; else failed_in+=("$suite"); fi
        running=
    done
    echo
    [ ${#failed_in[@]} -eq 0 ] || die "failed in the fresh root of: ${failed_in[*]}"
    echo ".ci/run: every gate passed in a fresh root of: $*"
}
# in_root SUITE: makes a minimal root of SUITE from the package archive, installs the package line
# there as a user would (as root, without sudo), and runs every gate in it, in a PID and mount
# namespace of its own, which ends with its last process.
# It is called as a condition, where set -e does not hold: each step is checked.
in_root() {
    local root=$work/root-$1 limit install_line gates
    if ! quietly "mmdebstrap-$1" in_group 1800 mmdebstrap --variant=minbase "$1" "$root"; then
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
        mount -t proc proc "$1/proc" && mount --rbind /dev "$1/dev" && mount -t tmpfs tmpfs "$1/dev/shm" &&
        mount -t tmpfs tmpfs "$1/tmp" && root=$1 && shift &&
        exec chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root TMPDIR=/tmp \
            DEBIAN_FRONTEND=noninteractive bash -c "timeout 1800 sh -c \"\$1\" >/var/log/ci-install.log 2>&1 ||
                { cat /var/log/ci-install.log; echo \".ci/run: the package line failed\" >&2; exit 1; }
                cd /src && shift && exec bash .ci/run \"\$@\"" bash "$@"' \
        sh "$root" "$install_line" "${gates[@]}"
}
# host_has TOOL PACKAGE: installs PACKAGE where TOOL is missing.
host_has() {
    command -v "$1" >/dev/null && return 0
    { quietly "update-$2" apt-get -o DPkg::Lock::Timeout=600 update &&
        DEBIAN_FRONTEND=noninteractive quietly "install-$2" apt-get -o DPkg::Lock::Timeout=600 \
            install -y --no-install-recommends "$2"; } || die "needs $1, and apt-get could not install $2"
}

# package_line FILE: the package line of FILE, README.md or CONTRIBUTING.md, as one line.
package_line() {
    sed -n '/^sudo apt-get update && sudo apt-get install /,/[^\\]$/p' "$1" |
        sed 's/\\$//' | tr -s ' \n' ' '
}

# quietly NAME COMMAND...: runs COMMAND, its output kept in the work directory as NAME.log and
# printed only when it fails. A function as COMMAND must return its own failures.
quietly() {
    local log=$work/$1.log status=0
    shift
    "$@" >"$log" 2>&1 || status=$?
    [ "$status" -eq 0 ] || cat -- "$log"
    return "$status"
}

# workflow PRESET: the steps of the workflow PRESET in CMakePresets.json, run one by one, each
# quietly. Run whole, cmake --workflow (3.25) goes on after a test step that was interrupted and can
# exit 0; ctest run alone exits non-zero.
workflow() {
    local steps type name
    steps=$(cmake -DPRESETS="$PWD/CMakePresets.json" -DWORKFLOW="$1" -P "$ci_dir/workflow_steps.cmake") ||
        return 2
    while read -r type name; do
        case $type in
            configure) quietly "$1.configure.$name" cmake --preset "$name" || return ;;
            build) quietly "$1.build.$name" cmake --build --preset "$name" || return ;;
            test)
                quietly "$1.test.$name" ctest --preset "$name" || return
                # CTest's own closing line, on a line of its own, as those who read CI's log know it.
                echo "$1 workflow, test preset $name:"
                sed -n '/tests passed/{p;q}' -- "$work/$1.test.$name.log"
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
    release_tree=$run_work/release release=$run_work/release/build/release
    [ ! -e "$run_work/release.failed" ] || die "the release workflow failed in an earlier gate"
    [ ! -e "$run_work/release.made" ] || return 0
    touch -- "$run_work/release.failed"
    clone_tree "$tree" "$release_tree"
    (cd -- "$release_tree" && SOURCE_DATE_EPOCH=$(release_epoch) workflow release) ||
        die "the release workflow failed"
    mv -- "$run_work/release.failed" "$run_work/release.made"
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
    quietly memcheck.configure cmake --preset dev -B build/memcheck -DHELLO_FACTORIAL_STATIC=OFF &&
        quietly memcheck.build cmake --build build/memcheck
}

# Gate checks
# marked_root: called first by a gate that needs root, it dies unless the gate's line says root.
marked_root() {
    [ "$(gate_field "$current_gate" 2)" = root ] ||
        die "it needs root, but its line in $ci_dir/gates.txt does not say root"
}
