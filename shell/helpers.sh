# shellcheck shell=bash
# The helpers that the test scripts, bench/ and .ci/ share: source it, then call what you need.
# Exit statuses, everywhere: 0 a target met or a test passed, 1 missed or failed, 2 cannot measure
# (a usage error, an input that cannot be read, a tool or an ability of the machine missing).

helpers_name=${0##*/}

# usage_error MESSAGE...: says MESSAGE, naming the script (helpers_name), on standard error and
# exits 2: the script cannot measure.
usage_error() {
    echo "$helpers_name: $*" >&2
    exit 2
}

# fail MESSAGE...: a test's failure: says "FAIL: MESSAGE" and exits 1.
failures=0
fail() {
    echo "FAIL: $*"
    exit 1
}
# note_failure MESSAGE...: a failure that lets the test go on to end with exit "$failures".
note_failure() {
    echo "FAIL: $*"
    # shellcheck disable=SC2034 # the test that sources this reads it
    failures=1
}

# named_args "NAME... NAME=DEFAULT..." ARGUMENT...: sets each NAME from an argument --NAME=VALUE
# ("-" for "_"); a NAME without a default must be given; an unknown argument is a usage error. Its
# locals are named helpers_*, as no NAME may be, so that none is a caller's.
named_args() {
    local helpers_takes=$1 helpers_taken=() helpers_argument helpers_variable
    shift
    for helpers_variable in $helpers_takes; do
        [[ $helpers_variable != helpers_* ]] || usage_error "named_args cannot take $helpers_variable"
        # Never a value from the environment: a NAME is what the arguments or its default make it.
        if [[ $helpers_variable == *=* ]]; then
            printf -v "${helpers_variable%%=*}" '%s' "${helpers_variable#*=}"
            helpers_taken+=("${helpers_variable%%=*}")
        else
            unset -v "$helpers_variable"
            helpers_taken+=("$helpers_variable")
        fi
    done
    for helpers_argument in "$@"; do
        helpers_variable=${helpers_argument%%=*}
        helpers_variable=${helpers_variable#--}
        helpers_variable=${helpers_variable//-/_}
        # A name of other characters could match across two of the list.
        if [[ $helpers_argument != --*=* || $helpers_variable == *[!A-Za-z0-9_]* ||
            " ${helpers_taken[*]} " != *" $helpers_variable "* ]]; then
            usage_error "unknown argument: $helpers_argument" \
                "(takes --NAME=VALUE for: ${helpers_taken[*]//_/-})"
        fi
        printf -v "$helpers_variable" '%s' "${helpers_argument#*=}"
    done
    for helpers_variable in "${helpers_taken[@]}"; do
        [ -n "${!helpers_variable+set}" ] || usage_error "--${helpers_variable//_/-}=VALUE is missing"
    done
}

# at_exit COMMAND...: runs COMMAND when the script exits, before the work directory is removed.
helpers_exit_commands=()
at_exit() {
    helpers_exit_commands+=("$(printf '%q ' "$@")")
    trap helpers_on_exit EXIT
}
helpers_on_exit() {
    local command
    for command in "${helpers_exit_commands[@]}"; do
        eval "$command" || true
    done
    if [ -n "${work:-}" ]; then
        rm -rf -- "$work"
    fi
}

# make_work_dir: sets work to a new directory in TMPDIR, removed when the script exits, or exits 2.
make_work_dir() {
    work=
    work=$(mktemp -d) || usage_error "cannot make a work directory in ${TMPDIR:-/tmp}"
    trap helpers_on_exit EXIT
}

# readable FILE...: exits 2 naming the first FILE that is not a file it can read.
readable() {
    local file
    for file in "$@"; do
        [[ -f $file && -r $file ]] || usage_error "cannot read $file"
    done
}

# runnable PROGRAM: exits 2 naming PROGRAM unless it is an executable file.
runnable() {
    [[ -f $1 && -x $1 ]] || usage_error "cannot run $1: not an executable file"
}

# record_key BUILD_RECORD KEY: what the build recorded under KEY (build-record.txt).
record_key() {
    readable "$1"
    sed -n "s/^$2=//p" -- "$1"
}

# require_tool TOOL...: exits 2 unless each TOOL is installed, naming in one line every one that is
# not, with its Debian package from packaging/tools.txt.
helpers_tools=$(realpath -m -- "$(dirname -- "${BASH_SOURCE[0]}")/../packaging/tools.txt")
require_tool() {
    local tool package missing=()
    for tool; do
        command -v "$tool" >/dev/null && continue
        package=$(LC_ALL=C awk -v tool="$tool" '$1 == tool { print $2 }' "$helpers_tools") ||
            usage_error "cannot read $helpers_tools"
        [ -n "$package" ] || usage_error "$helpers_tools names no Debian package for $tool"
        missing+=("$tool (Debian package $package)")
    done
    [ ${#missing[@]} -eq 0 ] || usage_error "missing $(printf '%s, ' "${missing[@]}" | sed 's/, $//')"
}

# unwrapped FILE: FILE on one line, each run of spaces and line ends one space: CMake's messages,
# which it wraps, read whole.
unwrapped() { tr -s ' \n' '  ' <"$1"; }

# is_stripped PROGRAM: PROGRAM has no symbol table, as it ships.
is_stripped() {
    local sections
    sections=$(LC_ALL=C readelf -SW -- "$1") || usage_error "readelf cannot read $1"
    [[ $sections != *' .symtab '* ]]
}

# in_background KEY COMMAND...: runs COMMAND at once beside the script, its output in
# $work/KEY.out and its exit status in $work/KEY.status once it is done (wait for it).
in_background() {
    local key=$1
    shift
    { "$@" >"$work/$key.out" 2>&1; echo "$?" >"$work/$key.status"; } &
}

# expect_status STATUS COMMAND...: a test's check. Runs COMMAND, setting out and err to what it
# prints on standard output and standard error (in the work directory: make_work_dir first), and
# fails on a "FAIL: " line unless it exits STATUS; a status 2 must say why on standard error and
# print nothing on standard output.
expect_status() {
    local want=$1 status=0
    shift
    out=$("$@" 2>"$work/expect_status.err") || status=$?
    err=$(<"$work/expect_status.err")
    if [ "$status" -ne "$want" ]; then
        echo "FAIL: $* exited $status, not $want: $out $err"
        return 1
    fi
    if [ "$want" -eq 2 ] && { [ -z "$err" ] || [ -n "$out" ]; }; then
        echo "FAIL: $* exited 2 ${out:+printing $out, }${err:-saying nothing on standard error}"
        return 1
    fi
}

# release_artifact SHA256SUMS KIND: the name of the release artifact of KIND (deb, portable or
# source) that SHA256SUMS lists; exits 2 naming the file unless it lists exactly one.
release_artifact() {
    local names count
    readable "$1"
    case $2 in
    deb | portable | source) ;;
    *) usage_error "no such kind of release artifact: $2 (deb, portable or source)" ;;
    esac
    names=$(LC_ALL=C awk -v kind="$2" '
        { name = $2; sub(/^\*/, "", name) }
        kind == "deb" && name ~ /\.deb$/ { print name }
        kind == "portable" && name ~ /-linux\.tar\.gz$/ { print name }
        kind == "source" && name ~ /\.tar\.gz$/ && name !~ /-linux\.tar\.gz$/ { print name }' "$1")
    count=$(printf '%s' "$names" | grep -c '^') || true
    [ "$count" -eq 1 ] || usage_error "$1 lists $count artifacts of the kind $2, not one"
    printf '%s\n' "$names"
}

# output_macros EXPECTED_OUTPUT: the compiler arguments -DHELLO_FACTORIAL_LINE_N="...\n", one a
# line, that give a C program line N of the output as a string literal (bench/c_*.c take them).
output_macros() {
    readable "$1"
    # Backslashes and quotes escaped, and question marks, which C11 reads in trigraphs.
    LC_ALL=C sed -e 's/[\\"?]/\\&/g' -e 's/.*/"&\\n"/' -- "$1" |
        LC_ALL=C awk '{ printf "-DHELLO_FACTORIAL_LINE_%d=%s\n", NR, $0 }'
}
