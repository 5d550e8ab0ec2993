#!/usr/bin/env bash
# The skip rule of run_test.sh, and the skips of the scripts that use it: a test that exits 77 is
# skipped with its reason logged for the summary when CI is unset or "false", and fails under CI
# (true, 1, or any other value). Tests that pass or fail are passed through either way. The scripts
# with a skip path must take it where their tool is missing, not pass.
# Usage: skip_rule_test.sh RUN_TEST SKIP_TEST CLI_TEST ELF_TEST READELF DYNAMIC_PROGRAM STATIC_PROGRAM
#                          MAN_TEST MANUAL_PAGE CHANGELOG STARTUP_ORDER_TEST ARTIFACTS_TEST SOURCE_DIR
set -u
run_test=$1 skip_test=$2 cli_test=$3 elf_test=$4 readelf=$5 dynamic_program=$6 program=$7
man_test=$8 manual=$9 changelog=${10} startup_order_test=${11} artifacts_test=${12} source_dir=${13}
work=$(mktemp -d) || { echo "FAIL: cannot make a work directory in ${TMPDIR:-/tmp}"; exit 1; }
trap 'rm -rf -- "$work"' EXIT
failures=0

expect() {  # expect STATUS CI_VALUE|unset COMMAND...: run_test.sh gives STATUS for COMMAND
    local want=$1 ci=$2 status
    shift 2
    rm -f -- "$work/log"
    if [ "$ci" = unset ]; then
        env -u CI bash "$run_test" "$work/log" probe "$@" >"$work/out" 2>&1
    else
        env CI="$ci" bash "$run_test" "$work/log" probe "$@" >"$work/out" 2>&1
    fi
    status=$?
    if [ "$status" -ne "$want" ]; then
        echo "FAIL: CI=$ci, $*: status $status, expected $want"
        sed 's/^/    /' "$work/out"
        failures=$((failures + 1))
    fi
}

for ci in unset false; do
    expect 77 "$ci" bash "$skip_test" "the reason given"
    grep -qx 'probe: the reason given' "$work/log" 2>/dev/null ||
        { echo "FAIL: CI=$ci: the skip's reason is not in the summary log"; failures=$((failures + 1)); }
    expect 0 "$ci" true
    expect 1 "$ci" false
done
for ci in true 1 yes; do
    expect 1 "$ci" bash "$skip_test" "the reason given"
    [ ! -s "$work/log" ] || { echo "FAIL: CI=$ci: a skip was logged as a skip"; failures=$((failures + 1)); }
    expect 0 "$ci" true
done

# Each script where its tool is missing (named by a variable, as a test can) or what it checks is
# not there, and elf_test.sh given a dynamic program where a static PIE was asked for, must skip.
missing=$work/not-installed
expect 77 unset env HELLO_FACTORIAL_STRACE="$missing" bash "$cli_test" "$program" pipe_writes
expect 77 unset env HELLO_FACTORIAL_STRACE="$missing" bash "$cli_test" "$program" reads_nothing
expect 77 unset env HELLO_FACTORIAL_MANDOC="$missing" bash "$man_test" "$manual" "$changelog"
expect 77 unset bash "$elf_test" "$readelf" "$dynamic_program" dynamic ON
printf 'startup_layout=none\nstartup_layout_note=the reason given\n' >"$work/build-record.txt"
expect 77 unset bash "$startup_order_test" nm "$readelf" "$program" "$work/build-record.txt" "$source_dir" GNU
mkdir "$work/no-artifacts"
expect 77 unset bash "$artifacts_test" "$work/no-artifacts" "$source_dir"

[ "$failures" -eq 0 ] || exit 1
echo "the skip rule holds"
