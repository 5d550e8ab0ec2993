#!/usr/bin/env bash
# Runs the program under one run condition (a function condition_NAME below) and judges it.
# Usage: cli_test.sh --program=PROGRAM --expected-output=EXPECTED_OUTPUT --condition=CONDITION
#        cli_test.sh --list
set -u

check_status() {  # check_status STATUS: exit status 0 and nothing on standard error
    local said
    # What a program that cannot start, or stops, says of it: the start, on the FAIL line.
    said=$(head -c 300 -- "$err")
    [ "$1" -eq 0 ] || fail "[$condition] exit status $1, expected 0${said:+; standard error: $said}"
    [ ! -s "$err" ] || fail "[$condition] standard error not empty: ${said:-(line ends only)}"
}

check_output() {  # check_output STATUS: also standard output is exactly the two lines
    check_status "$1"
    cmp -s -- "$out" "$expected" || fail "[$condition] standard output differs from $expected, the output" \
        "expected (update it where the output is meant to change): $(od -c "$out" | head -5)"
}

need_strace() {
    local report
    require_tool strace
    report=$(strace -o /dev/null true 2>&1) || usage_error "strace cannot trace here: $report"
}

# LeakSanitizer refuses to run under ptrace; the sanitizer build checks leaks in the other conditions.
traced() {
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
        strace -f -qq -e signal=none -s 64 -o "$work/trace" "$@"
}

condition_file() {
    "$program" >"$out" 2>"$err" </dev/null
    check_output $?
}

condition_args() {
    # Arguments of any shape and number change nothing.
    with_args() {
        condition="args $(printf '%q ' "$@" | head -c 60)"
        "$program" "$@" >"$out" 2>"$err" </dev/null
        check_output $? || exit 1
    }
    with_args ""
    with_args --help
    with_args --version -h
    with_args 13
    with_args -- x
    with_args "a b" $'c\nd' $'\xff\xfe' '%s%n'
    with_args "$(head -c 100000 /dev/zero | tr '\0' x)"
    # shellcheck disable=SC2046 # 2000 separate arguments are wanted
    with_args $(seq 1 2000)
}

condition_stdin_closed() {
    "$program" >"$out" 2>"$err" <&-
    check_output $?
}

condition_stdin_data() {
    printf '12\n' | "$program" >"$out" 2>"$err"
    check_output $?
}

condition_env_empty() {
    env -i "$program" >"$out" 2>"$err" </dev/null
    check_output $?
}

condition_env_locale() {
    # A program that took its locale from the environment would group the digits here (5,040), or
    # abort where that locale is not installed.
    env LC_ALL=en_US.UTF-8 LANG=de_DE.UTF-8 LC_NUMERIC=de_DE.UTF-8 POSIXLY_CORRECT=1 \
        "$program" >"$out" 2>"$err" </dev/null
    check_output $?
}

condition_stdout_closed() {
    "$program" >&- 2>"$err" </dev/null
    check_status $?
}

condition_stdout_full() {
    [[ -c /dev/full && -w /dev/full ]] || usage_error "no /dev/full to write to"
    "$program" >/dev/full 2>"$err" </dev/null
    check_status $?
}

condition_pipe() {
    "$program" 2>"$err" </dev/null | cat >"$out"
    check_output "${PIPESTATUS[0]}"
}

condition_pipe_writes() {
    # Line 1 must be flushed on its own before line 2: exactly two writes, in order.
    need_strace
    traced -e trace=write,writev,pwrite64,pwritev,pwritev2,sendto,sendmsg \
        "$program" 2>"$err" </dev/null | cat >"$out"
    check_output "${PIPESTATUS[0]}"
    awk '{ printf "write(1, \"%s\\n\", %d) = %d\n", $0, length($0) + 1, length($0) + 1 }' "$expected" \
        >"$work/expected_trace"
    # Only standard output and standard error count; a sanitizer runtime writes to pipes of its own.
    grep -E '^[0-9]+ +[a-z0-9]+\([12],' "$work/trace" | sed -E 's/^[0-9]+ +//; s/\) += /) = /' >"$work/writes"
    diff "$work/expected_trace" "$work/writes" || fail "[$condition] the writes differ from the two expected"
}

condition_reads_nothing() {
    # Standard input offered data is never read, and no file is opened but the loader's (and the
    # /proc/self files that a sanitizer runtime reads about its own process).
    need_strace
    printf 'data\n' | traced -e trace=read,readv,pread64,preadv,preadv2,open,openat,openat2 \
        "$program" >"$out" 2>"$err"
    check_output "${PIPESTATUS[1]}"
    if grep -E '^[0-9]+ +(read|readv|pread64|preadv2?)\(0,' "$work/trace"; then
        fail "[$condition] standard input was read"
    fi
    if grep -E '^[0-9]+ +open(at2?)?\(' "$work/trace" |
        grep -vE '"(/etc/ld\.so\.cache|[^"]*\.so(\.[0-9]+)*|/proc/self/[a-z]+)"'; then
        fail "[$condition] a file other than a shared library was opened"
    fi
}

# CMake makes a test of each condition listed.
if [ "${1:-}" = --list ] && [ $# -eq 1 ]; then
    declare -F | sed -n 's/^declare -f condition_//p'
    exit 0
fi
tests=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")/.." && pwd) || exit 2
# shellcheck source=shell/helpers.sh
source "$tests/../shell/helpers.sh"
declare program expected_output condition
named_args "program expected_output condition" "$@"
declare -F "condition_$condition" >/dev/null || usage_error "no such condition: $condition"
expected=$expected_output
[ -s "$expected" ] || usage_error "no expected output at $expected"
make_work_dir
# A file system with no room left takes the files but not what the program writes to them.
{ printf 'probe\n' >"$work/probe" && [ -s "$work/probe" ]; } || usage_error "cannot write in $work"
out=$work/out err=$work/err
# A locale the system has, set explicitly: a program taking its locale from the environment would
# open its files.
export LC_ALL=C.UTF-8 LANG=C.UTF-8
"condition_$condition"
