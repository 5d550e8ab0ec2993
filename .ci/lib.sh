# shellcheck shell=bash disable=SC2034,SC2154 # the variables set here or by .ci/run, read there
# What .ci/run and its gates (.ci/gates/NAME.sh) share; tests/ci/ sources it too. Before a gate
# runs, .ci/run sets work (the run's work directory), tree (the clone of the one tree every gate
# tests, where each gate starts), release_base (where the release build is kept) and ci_dir.

# die MESSAGE...: the one closing line of a gate that fails (current_gate names it), or of the run.
die() {
    died=1
    echo ".ci/run: ${current_gate:+gate $current_gate: }$*" >&2
    exit 1
}

# run_gate GATE: the gate, in the subshell it is called in, ending with one ".ci/run:" line when
# it fails.
run_gate() {
    current_gate=$1
    set -eE
    trap 'gate_failure="$BASH_COMMAND exited $?"' ERR
    trap 'gate_end $?' EXIT
    cd -- "$tree"
    "gate_$1"
}
gate_end() {
    [ "$1" -ne 0 ] || return 0
    [ -n "${died:-}" ] || echo ".ci/run: gate $current_gate: failed: ${gate_failure:-status $1}" >&2
}

# run_gates GATE...: each gate in a subshell of its own (run_gate), named before it starts, and
# what it left mounted taken down after; sets failed to those that fail. Its status is never tested,
# where set -e would hold in no gate.
run_gates() {
    local gate status
    failed=()
    for gate; do
        echo
        echo "== gate ${inside:+(in $inside) }$gate: $(gate_about "$gate")"
        set +e
        (run_gate "$gate")
        status=$?
        set -e
        drop_gate_mounts || die "cannot take down what gate $gate mounted"
        [ "$status" -eq 0 ] || failed+=("$gate")
    done
}

# package_line: the contributors' guide's package line, as one line.
package_line() {
    sed -n '/^sudo apt-get update && sudo apt-get install /,/[^\\]$/p' CONTRIBUTING.md |
        sed 's/\\$//' | tr -s ' \n' ' '
}

# interrupt_traps: an interrupted run fails, whatever its gates had reached.
interrupt_traps() {
    trap 'echo ".ci/run: interrupted" >&2; exit 130' INT
    trap 'echo ".ci/run: terminated" >&2; exit 143' TERM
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

# control pass|miss WHAT COMMAND...: one of CI's controls. COMMAND, a check, must pass (status 0)
# or miss (status 1, and nothing else: 2 says it could not measure); its output is printed only
# when it does not.
control() {
    local want=$1 what=$2 status=0
    shift 2
    "$@" >"$work/control.log" 2>&1 || status=$?
    case $want:$status in
        pass:0) echo "passes, as it should: $what" ;;
        miss:1) echo "misses, as it should (expected): $what" ;;
        *)
            cat -- "$work/control.log"
            die "$what: the check exited $status, where it should $want"
            ;;
    esac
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

# release_paths BASE: the release build, shared by the gates that take it, kept in BASE: the release
# workflow in a clone of the tree, release_tree, its build in release, made again only when what it
# was made from differs (release_key).
release_paths() {
    release_base=$1 release_tree=$1/one release=$1/one/build/release release_key=$1/one.made_from
}

# take_release: makes the release build where it is missing or stale, dated by its commit
# (SOURCE_DATE_EPOCH, for that build alone). It is stale when it was made from another commit (the
# source archive names its commit) or with other packages installed (the toolchain). As root, the
# gate then sees it through an overlay whose writes end with the gate (drop_gate_mounts), so that
# no gate changes what the next one takes.
take_release() {
    local made_from
    if mountpoint -q -- "$release_base"; then return 0; fi
    made_from="$(git rev-parse HEAD) $(LC_ALL=C dpkg-query -W -f '${Package} ${Version}\n' |
        sha256sum | cut -d' ' -f1)"
    if [ "$(cat -- "$release_key" 2>/dev/null)" != "$made_from" ]; then
        rm -rf --one-file-system -- "$release_base"
        mkdir -p -- "$release_base"
        clone_tree "$tree" "$release_tree"
        (cd -- "$release_tree" && SOURCE_DATE_EPOCH=$(git log -1 --format=%ct) workflow release) ||
            die "the release workflow failed"
        echo "$made_from" >"$release_key"
    fi
    [ "$(id -u)" -eq 0 ] || return 0
    # The overlay's options name the build through a path of the run's own: the checkout's may hold
    # a comma.
    mkdir -p -- "$work/release/lower" "$work/release/upper" "$work/release/work"
    mount --bind -- "$release_base" "$work/release/lower"
    mount -t overlay overlay -o "lowerdir=$work/release/lower,upperdir=$work/release/upper" \
        -o "workdir=$work/release/work" "$release_base"
}

# drop_gate_mounts: takes down what a gate mounted and left: its overlay of the release build, with
# what it wrote there, and anything under the work directory, the deepest first.
drop_gate_mounts() {
    local target
    [ "$(id -u)" -eq 0 ] || return 0
    if [ -d "$work/release" ] && mountpoint -q -- "$release_base"; then umount -- "$release_base"; fi
    LC_ALL=C findmnt -rn -o TARGET | while IFS= read -r target; do printf '%b\n' "$target"; done |
        awk -v w="$work/" 'index($0, w) == 1' | LC_ALL=C sort -r |
        while IFS= read -r target; do umount -- "$target"; done
    rm -rf --one-file-system -- "$work/release"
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

# any_checkout: a clone of the tree named with a space and an apostrophe, any_checkout_dir, beside
# a file that such a name split at its space would name, with its dev workflow run.
any_checkout() {
    any_checkout_dir="$work/paths/it's checkout"
    [ ! -e "$work/paths/tested" ] || return 0
    mkdir -p -- "$work/paths"
    touch -- "$work/paths/it's"
    clone_tree "$tree" "$any_checkout_dir"
    (cd -- "$any_checkout_dir" && workflow dev) || die "the dev workflow failed in $any_checkout_dir"
    [ -e "$work/paths/it's" ] || die "the dev workflow deleted a file beside its checkout"
    touch -- "$work/paths/tested"
}
